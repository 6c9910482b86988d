#include <gtest/gtest.h>

#include "base/files.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"

namespace tindral {
namespace {

using test::Rgba;

void save_shader(const std::string& color) {
    const std::string text =
        "#version 330 core\n// @layer background\nuniform float u_level;\nout vec4 frag_color;\n"
        "void main() { frag_color = " +
        color + "; }\n";
    ASSERT_TRUE(replace_file(*user_config_dir() / "plugins/glaze/shaders/wash.glsl", text));
}

TEST(GlazeInTheWindow, AShaderIsWrittenTunedAndRewrittenWhileTheHostRuns) {
    test::HostProcess host({.plugins = {"glaze"}});
    const auto background = [&] { return test::pixel(host.screenshot(), 1200, 700); };
    ASSERT_TRUE(host.wait_for("Loaded 17 effects"));

    save_shader("vec4(u_level, 0, 1, 1)");
    ASSERT_TRUE(host.wait_for("Loaded external shader 'wash'"));
    for (const char* keys : {"Ctrl+Shift+[", "Ctrl+Shift+F", "Ctrl+Shift+;"}) {
        ASSERT_TRUE(host.run({"key", keys}));
    }
    EXPECT_EQ(background(), (Rgba{0, 0, 255}));
    ASSERT_TRUE(host.run({"slide", 0, 0.2}));
    EXPECT_EQ(background(), (Rgba{51, 0, 255}));

    save_shader("broken");
    ASSERT_TRUE(host.wait_for("Reload failed: wash"));
    EXPECT_EQ(background(), (Rgba{51, 0, 255}));

    // Light with no alpha adds to what lies below, which is how a glow leaves its glyph.
    save_shader("vec4(0, u_level, 0, 0)");
    ASSERT_TRUE(host.wait_for("Reloaded: wash"));
    EXPECT_EQ(background(), (Rgba{0, 51, 0}));
}

}  // namespace
}  // namespace tindral
