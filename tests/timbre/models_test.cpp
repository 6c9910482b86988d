/*
 * Checks how parse_catalog and parse_chain turn JSON text into plain lists that compare with ==.
 * Malformed text must give an empty list, while a bad entry or field inside a sound document is
 * skipped or replaced by a default.
 */
#include <gtest/gtest.h>

#include "timbre/dsp_models.hpp"

namespace tindral::plugin::timbre {
namespace {

// `effects` is the JSON text of a whole array, brackets included.
DspChain playback_chain(const std::string& effects) {
    return parse_chain((R"({"buses":[{"bus":"playback","effects":)" + effects + "}]}").c_str());
}

TEST(DspModels, AnUnusableDocumentIsAnEmptyList) {
    // Nesting this deep would exhaust the stack of a parser that recurses without a limit.
    const std::string bottomless(100000, '[');
    // The cast gives all the elements one type, which the braced list needs. The text that ends in
    // " x" holds usable entries, but what follows the document spoils all of it.
    for (const char* text : {
             static_cast<const char*>(nullptr),
             "",
             "null",
             "[{}]",
             "{}",
             R"({"effect_types":7,"buses":"playback"})",
             R"({"effect_types":[1,[],null],"buses":[1,[],null]})",
             R"({"effect_types":[{}],"buses":[{"bus":"playback","effects":[{}]}]} x)",
             bottomless.c_str(),
         }) {
        EXPECT_TRUE(parse_catalog(text).empty());
        EXPECT_TRUE(parse_chain(text).empty());
    }
}

TEST(DspModels, TheCatalogKeepsItsOrderAndFillsWhatIsMissing) {
    // The stray 3 is skipped. For "gain", the text "low" and 1e300, too large for a float, give
    // way to the default range 0..1.
    EXPECT_EQ(parse_catalog(R"({"effect_types":[
        {"type_id":"eq","display_name":"EQ","params":[
            {"id":"q","label":"Q","min":-1,"max":9,"step":0.5,"default":true}, 3,
            {"id":"gain","min":"low","max":1e300}]},
        {"type_id":5,"params":{"a":{"id":"a"}}}]})"),
              (DspCatalog{{"eq", "EQ", {{"q", "Q", -1, 9, 0.5F, 1}, {"gain", "", 0, 1, 0.01F, 0}}},
                          {"", "", {}}}));
    // An object serves as a list too, in the order of its keys: "a" comes before "b".
    EXPECT_EQ(parse_catalog(R"({"effect_types":{"b":{"type_id":"2"},"a":{"type_id":"1"}}})"),
              (DspCatalog{{"1"}, {"2"}}));
}

TEST(DspModels, TheChainIsThatOfTheFirstPlaybackBusWithAList) {
    // "Playback" differs in case and the second bus has no list, so the third is taken and the
    // fourth ignored.
    EXPECT_EQ(parse_chain(R"({"buses":[
        {"bus":"Playback","effects":[{"effect_id":1}]},
        {"bus":"playback","effects":{}},
        {"bus":"playback","effects":[{"effect_id":3},"junk",{"effect_id":2}]},
        {"bus":"playback","effects":[{"effect_id":4}]}]})"),
              (DspChain{{3}, {2}}));
}

TEST(DspModels, AnEffectsValuesAreSortedAndThoseOfTheWrongTypeLeftOut) {
    EXPECT_EQ(playback_chain(R"([
        {"effect_id":12,"type_id":"eq","display_name":"EQ","enabled":false,"wet":0.5,
         "params":{"q":0.5,"mode":"soft","gain":2,"on":true}},
        {"enabled":0,"wet":"dry","params":[1]}])"),
              (DspChain{{12, "eq", "EQ", false, 0.5F, {{"gain", 2}, {"on", 1}, {"q", 0.5F}}},
                        {0, "", "", true, 1, {}}}));
}

TEST(DspModels, AnEffectsIdIsTheLow32BitsOfItsWholePart) {
    // 4294967301 is 2^32 + 5, which leaves 5. -1.5 is cut to -1, whose low 32 bits are all set.
    // 1e300 is a multiple of 2^32, which leaves 0.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"7.9", 7},          {"true", 1},           {"\"7\"", 0}, {"4294967301", 5},
        {"-1", 0xFFFFFFFFU}, {"-1.5", 0xFFFFFFFFU}, {"1e300", 0},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(playback_chain(R"([{"effect_id":)" + text + "}]").at(0).effect_id, id) << text;
    }
}

}  // namespace
}  // namespace tindral::plugin::timbre
