#include <gmock/gmock.h>
#include <stb_image_write.h>

#include "base/image.hpp"
#include "base/json.hpp"

namespace tindral {
namespace {

TEST(Json, RefusesDeepNestingButNotBracketsInStrings) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_json(nested(kMaxJsonDepth)));
    EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1)));
    EXPECT_TRUE(parse_json(R"("\")" + nested(1000) + '"'));
    EXPECT_FALSE(parse_json("{} x"));
}

TEST(Json, MembersOfTheWrongTypeOrRangeGiveTheFallback) {
    const Json object = *parse_json(
        R"({"huge":1e300,"negative":-1.5,"top":18446744073709551615,"over":1.8446744073709552e19,
            "text":"7"})");
    EXPECT_EQ(member_or(object, "huge", 5), 5);
    EXPECT_EQ(member_or(object, "huge", 5.0F), 5.0F);
    EXPECT_EQ(member_or(object, "negative", 5), -1);
    EXPECT_EQ(member_or(object, "negative", 5U), 5U);
    EXPECT_EQ(member<std::uint64_t>(object, "top"), UINT64_MAX);
    EXPECT_EQ(member<std::int64_t>(object, "top"), std::nullopt);
    EXPECT_EQ(member<std::uint64_t>(object, "over"), std::nullopt);
    EXPECT_EQ(member_or(object, "text", 5), 5);
    EXPECT_EQ(member_or(object, "huge", "fallback"), "fallback");
    EXPECT_TRUE(array_member(object, "text").empty());
    EXPECT_EQ(member_or(Json::array(), "text", "fallback"), "fallback");
}

TEST(Json, WritesBytesThatAreNotUtf8AsReplacements) {
    EXPECT_EQ(dump_json("a\xff"), "\"a\xef\xbf\xbd\"");
}

TEST(Image, IsRefusedByTheSizeThatItClaims) {
    const std::string two_pixels = "P6 2 1 255\nabcdef";
    EXPECT_THAT(decode_image(two_pixels, 2)->pixels,
                testing::ElementsAre('a', 'b', 'c', 255, 'd', 'e', 'f', 255));
    EXPECT_EQ(decode_image(two_pixels, 1).error(), "image too large (2x1)");
    EXPECT_FALSE(decode_image("not an image", 100));
}

TEST(Image, IsRefusedWhenItHoldsFarMoreThanItClaims) {
    constexpr int kSide = 255;
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* bytes, int count) {
            static_cast<std::string*>(out)->append(static_cast<char*>(bytes), count);
        },
        &png, kSide, kSide, 1, std::string(std::size_t{kSide} * kSide, '\0').data(), 0);
    EXPECT_TRUE(decode_image(png, INT32_MAX));
    EXPECT_FALSE(decode_image(png.substr(0, png.size() / 2), INT32_MAX));

    png[19] = png[23] = 1;  // the low bytes of the width and the height
    EXPECT_FALSE(decode_image(png, INT32_MAX));
}

}  // namespace
}  // namespace tindral
