/*
 * Pins down a small JSON reader that searches a text for a key without parsing the whole, and the
 * builder that writes such objects. The readers share one rule: what they cannot use gives the
 * fallback or an empty result, not an error.
 */
#include "sdk/json.hpp"

#include <gtest/gtest.h>

namespace tindral::sdk::json {
namespace {

TEST(FlatJson, ReadsStringsLeniently) {
    // Unknown escapes keep their letter, a surrogate pair becomes one character, and each lone
    // half becomes U+FFFD. A string cut short is given up to its end. The first match wins, even
    // in a nested object, and "key" does not match "k".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"k" :	"value"})", "value"},
        {R"({"k":""})", ""},
        {R"({"k":"a\"b\\c\/\x"})", R"(a"b\c/x)"},
        {R"({"k":"\b\f\n\r\t"})", "\b\f\n\r\t"},
        {R"({"k":"J\u00f6rg \u20AC \ud83c\udfb5"})", "J\u00f6rg \u20ac \U0001F3B5"},
        {R"({"k":"\ud83c \udfb5 \u12"})", "\uFFFD \uFFFD u12"},
        {R"({"k":"cut short\)", R"(cut short\)"},
        {R"({"inner":{"k":"first"},"k":"second"})", "first"},
        {"{\"k\":\n\"value\"}", "fallback"},
        {R"({"k":7})", "fallback"},
        {R"({"key":"value"})", "fallback"},
        {nullptr, "fallback"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(get_string(text, "k", "fallback"), expected);
    }
}

TEST(FlatJson, ReadsBareBooleansAndNumbersOnly) {
    const char* text = "{\"yes\":true,\"no\":false,\"quoted\":\"true\",\"n\":\n0.25,\"q\":\"1\"}";
    // Each fallback is the opposite of the value expected, so it cannot be mistaken for a value
    // read.
    EXPECT_TRUE(get_bool(text, "yes", false));
    EXPECT_FALSE(get_bool(text, "no", true));
    EXPECT_FALSE(get_bool(text, "quoted", false));
    EXPECT_TRUE(get_bool(text, "absent", true));
    EXPECT_EQ(get_number(text, "n"), 0.25F);
    EXPECT_EQ(get_number(text, "q"), std::nullopt);
    EXPECT_EQ(get_number(text, "absent"), std::nullopt);
}

TEST(FlatJson, GivesStringsAndNumbersAsTheyAreWritten) {
    const char* text = R"({"s":"J\u00f6rg \"x\"","n": 0.123456789,"b":true,"cut":"open\")";
    EXPECT_EQ(get_written(text, "s"), R"("J\u00f6rg \"x\"")");
    EXPECT_EQ(get_written(text, "n"), "0.123456789");
    EXPECT_EQ(get_written(text, "b"), "");
    // The last quote is escaped, so the string never closes.
    EXPECT_EQ(get_written(text, "cut"), "");
    EXPECT_EQ(get_written("{\"n\":nan}", "n"), "");
    EXPECT_EQ(get_written(text, "absent"), "");
}

TEST(FlatJson, BuildsAnObjectInTheOrderGiven) {
    Builder builder;
    EXPECT_EQ(builder.document(), "{}");
    builder.add("text", R"(a"b\)");
    builder.add("flag", false);
    // Fractions get six significant digits, while the integer below keeps all eight of its own.
    builder.add("third", 0.3333333F);
    builder.add("count", 12345678);
    EXPECT_EQ(builder.document(),
              R"({"text":"a\"b\\","flag":false,"third":0.333333,"count":12345678})");
}

}  // namespace
}  // namespace tindral::sdk::json
