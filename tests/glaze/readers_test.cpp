/*
 * Feeds four text readers with tables of inputs: a shader's layer annotation, its user parameter
 * hints, the host's JSON list of parameters and the choice of shader folder. Much of the input is
 * damaged or incomplete, and the expected values show that what cannot be read yields a default or
 * nothing. The folder test alone depends on the process, through HOME, which it sets itself.
 */
#include <gtest/gtest.h>

#include "glaze/annotations.hpp"
#include "glaze/shader_folder.hpp"
#include "glaze/shader_params.hpp"
#include "support/environment.hpp"

namespace glaze {
namespace {

TEST(GlazeReaders, TheFirstLayerAnnotationDecides) {
    // A name counts as soon as it begins the text after the tag, so "contents" still gives content
    // and no blank is needed. A line break before the name, or a capital letter, gives composite.
    const std::pair<const char*, const char*> cases[] = {
        {"// @layer background", "background"},
        {"/*@layer \t contents*/", "content"},
        {"// @layer cursor\n// @layer content", "cursor"},
        {"@layerscrollbar", "scrollbar"},
        {"// @layer\ncursor", "composite"},
        {"// @layer Cursor", "composite"},
        {"// @layer", "composite"},
        {"cursor", "composite"},
    };
    for (const auto& [text, layer] : cases) {
        EXPECT_STREQ(layer_name(parse_layer_annotation(text)), layer) << text;
    }
}

TEST(GlazeReaders, AUsersHintNeedsTwoNumbersAndMayGiveAStep) {
    // A line break may stand between the numbers, and the later hint for a name replaces the
    // earlier one. Without a step, the range 0 to 4 gets 0.2.
    const std::pair<const char*, ParamHint> cases[] = {
        {"// @param u_x -1 4 0.5", {-1, 4, 0.5F}},
        {"// @param\tu_x 0.0\n 4.0\nuniform float u_x;", {0, 4, 0.2F}},
        {"// @param u_x 1 2 3\n// @param u_x 4 5 6", {4, 5, 6}},
        {"// @param u_x 7", {}},
        {"// @param u_x nan 4 1", {}},
        {"// @param u_x 0 1e99", {}},
        {"uniform float u_x; // @param min=1.0 max=20.0 step=1.0", {}},
        {"// @param", {}},
    };
    for (const auto& [text, hint] : cases) {
        EXPECT_EQ(parse_user_hints(text)["u_x"], hint) << text;
    }
}

TEST(GlazeReaders, TheHostsParameterListIsReadAsFarAsItMakesSense) {
    using Params = std::vector<ShaderParam>;
    // An entry without a name is dropped and so is the unfinished last one, while "b" keeps its
    // place with an empty type and the value 0.
    EXPECT_EQ(parse_params_json(R"([{"name":"u_a","type":"float","value":-2.5},{"value":1},
                                    {"name":"b"},{"name":"u_unfinished","value":3)"),
              (Params{{"u_a", "float", -2.5F}, {"b", "", 0}}));
    // The bracket must be the very first character: one leading blank is enough to lose the list.
    for (const char* text : {"", "[]", "[}{", R"( [{"name":"u_a"}])", R"({"name":"u_a"})"}) {
        EXPECT_EQ(parse_params_json(text), Params{}) << text;
    }
}

TEST(GlazeReaders, TheShaderFolderIsConfiguredOrBelowHome) {
    const tindral::test::ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(choose_shader_dir(R"({"x":"y","shader_dir" :
                                    "/my shaders"})"),
              "/my shaders");
    for (const char* config : {static_cast<const char*>(nullptr), "{}", R"({"shader_dir":""})",
                               R"({"shader_dir":null,"x":"y"})", R"({"shader_dir":"/unfinished)"}) {
        EXPECT_EQ(choose_shader_dir(config), "/home/ann/.config/tindral/plugins/glaze/shaders");
    }
    // Without HOME there is nothing to build the default path on, so the result is empty.
    const tindral::test::ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(choose_shader_dir("{}"), "");
}

}  // namespace
}  // namespace glaze
