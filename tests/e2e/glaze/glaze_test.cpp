/*
 * Runs the host as a separate process and feeds it GLSL files through the user's configuration
 * folder. A test writes a shader, waits for the host's message about that file, and then judges
 * the result by a pixel, a notice or the frame counter. The wait has to come first, because the
 * host picks the file up in its own time. The helpers build the shader texts and measure the frame
 * rate, and the keyboard shortcuts choose and toggle the effect that is looked at.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "base/files.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"

namespace tindral {
namespace {

using test::Rgba;

// The argument is pasted in as a GLSL expression, so it may use u_level, and a word such as
// "broken" names nothing and fails to compile. A failed assertion leaves this helper, not the test
// that called it.
void save_shader(const std::string& color) {
    const std::string text =
        "#version 330 core\n// @layer background\nuniform float u_level;\nout vec4 frag_color;\n"
        "void main() { frag_color = " +
        color + "; }\n";
    ASSERT_TRUE(replace_file(*user_config_dir() / "plugins/glaze/shaders/wash.glsl", text));
}

TEST(GlazeInTheWindow, AShaderIsWrittenTunedAndRewrittenWhileTheHostRuns) {
    test::HostProcess host({.plugins = {"glaze"}});
    // Takes a new screenshot at each call, so a reading belongs to the moment it is made.
    const auto background = [&] { return test::pixel(host.screenshot(), 1200, 700); };
    ASSERT_TRUE(host.wait_for("Loaded 17 effects"));

    save_shader("vec4(u_level, 0, 1, 1)");
    ASSERT_TRUE(host.wait_for("Loaded external shader 'wash'"));
    // A new effect stands last in the list, so one step back from the start wraps round to it. The
    // toggle comes next, and the last shortcut must precede the slide below.
    for (const char* keys : {"Ctrl+Shift+[", "Ctrl+Shift+F", "Ctrl+Shift+;"}) {
        ASSERT_TRUE(host.run({"key", keys}));
    }
    EXPECT_EQ(background(), (Rgba{0, 0, 255}));
    ASSERT_TRUE(host.run({"slide", 0, 0.2}));
    // The slider feeds u_level straight into red: 0.2 * 255 = 51.
    EXPECT_EQ(background(), (Rgba{51, 0, 255}));

    save_shader("broken");
    ASSERT_TRUE(host.wait_for("Reload failed: wash"));
    // The last program that compiled stays in use, and so does its slider value.
    EXPECT_EQ(background(), (Rgba{51, 0, 255}));

    // Light with no alpha adds to what lies below, which is how a glow leaves its glyph.
    save_shader("vec4(0, u_level, 0, 0)");
    ASSERT_TRUE(host.wait_for("Reloaded: wash"));
    // Green is 51 because the slider's 0.2 outlives the reload as well. Red and blue are back to
    // 0, so nothing of the earlier picture remains.
    EXPECT_EQ(background(), (Rgba{0, 51, 0}));
}

// The macros expand to 65,536 terms, which overflow the stack of the driver's compiler.
TEST(GlazeInTheWindow, AFileThatCrashesTheCompilerLeavesTheHostRunningAtEveryStart) {
    std::string bomb = "#version 330 core\nout vec4 frag_color;\n#define T0 1.0\n";
    // Each macro names the one before it twice, so the terms double: T1 has 2, T2 has 4, and T16
    // has 2^16.
    for (int i = 1; i <= 16; ++i) {
        bomb += "#define T" + std::to_string(i) + " T" + std::to_string(i - 1) + "+T" +
                std::to_string(i - 1) + "\n";
    }
    bomb += "void main() { frag_color = vec4(T16); }\n";
    ASSERT_TRUE(replace_file(*user_config_dir() / "plugins/glaze/shaders/bomb.glsl", bomb));
    // The file stays in place between the rounds, so the second host meets it again and must
    // refuse it again.
    for (int start = 0; start < 2; ++start) {
        test::HostProcess host({.plugins = {"glaze"}});
        ASSERT_TRUE(host.wait_for("Refused 'bomb': the graphics driver's compiler crashed on it"));
        ASSERT_TRUE(host.wait_for("Loaded 17 effects"));
        ASSERT_TRUE(host.run({"key", "Ctrl+Shift+F"}));
        EXPECT_TRUE(host.wait_for("CRT")) << "the host goes on";
    }
}

/// Frames a second, over one second.
double frame_rate(test::HostProcess& host) {
    // The counter comes from the host's own dump. Its growth is divided by the measured time, not
    // by the second asked for, so a late reply does not inflate the rate: 66 frames in 1.1 s are
    // 60 a second.
    const auto frame = [&] { return host.dump()["frame"].get<double>(); };
    const double first = frame();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(host.run({"wait", 1}));
    const double frames = frame() - first;
    return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The loop count is the uniform, so one slider turns a cheap effect into a costly one. Adding sum
// * 1e-9 makes the output depend on the loop, which the compiler could drop otherwise, yet it is
// far too little to change a pixel.
void save_costly_shader(const std::string& declaration) {
    const std::string text =
        "#version 330 core\n// @param u_loops 0 100000 1\nin vec2 v_texcoord;\n"
        "out vec4 frag_color;\nuniform sampler2D u_input;\n" +
        declaration +
        "\nvoid main() {\n    float sum = 0.0;\n"
        "    for (int i = 0; i < int(u_loops); ++i) { sum = sin(sum + float(i)); }\n"
        "    frag_color = texture(u_input, v_texcoord) + vec4(sum * 1e-9);\n}\n";
    ASSERT_TRUE(replace_file(*user_config_dir() / "plugins/glaze/shaders/costly.glsl", text));
}

TEST(GlazeInTheWindow, AnEffectThatCostsTooMuchIsSwitchedOffUntilItsFileChanges) {
    test::HostProcess host({.plugins = {"glaze"}});
    ASSERT_TRUE(host.wait_for("Loaded 17 effects"));
    save_costly_shader("uniform float u_loops;");
    ASSERT_TRUE(host.wait_for("Loaded external shader 'costly'"));
    for (const char* keys : {"Ctrl+Shift+[", "Ctrl+Shift+F", "Ctrl+Shift+;"}) {
        ASSERT_TRUE(host.run({"key", keys}));
    }
    // Must be measured before the slide, as it is the yardstick for the rate after the effect is
    // switched off.
    const double cheap_rate = frame_rate(host);

    // The reply comes once the first frame with the new value has been drawn.
    ASSERT_TRUE(host.run({"slide", 0, 1000}));
    const auto slid = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.wait_for("Effect 'costly' was switched off"));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - slid).count();
    std::smatch slowest;
    const std::string notices = dump_json(host.dump()["notices"]);
    // The time in the notice serves the failure message below: "it took 250 ms to draw" becomes
    // 0.25 s.
    ASSERT_TRUE(std::regex_search(notices, slowest, std::regex("it took ([0-9]+) ms to draw")));
    const double slowest_seconds = std::stod(slowest[1]) / 1000;
    EXPECT_LT(waited, 1.5) << "its slowest frame took " << slowest_seconds << " s";
    const double rate = frame_rate(host);
    EXPECT_GT(rate, cheap_rate / 2) << "with the cheap effect " << cheap_rate;

    // Toggling and cycling pass it by.
    ASSERT_TRUE(host.run({"key", "Ctrl+Shift+F"}));
    ASSERT_TRUE(host.wait_for("'costly' is too slow to draw"));
    // Forward from 18 wraps to 1, and back from 1 would reach 18 again. Landing on 17 shows that
    // the step passed over the effect.
    ASSERT_TRUE(host.run({"key", "Ctrl+Shift+]"}));
    ASSERT_TRUE(host.run({"key", "Ctrl+Shift+["}));
    ASSERT_TRUE(host.wait_for("[17/18] Background Blur"));

    // The program is the same and a GLSL comment is all that differs, so it is the change of the
    // file that lets the effect back in.
    save_costly_shader("uniform float u_loops; // default=1");
    ASSERT_TRUE(host.wait_for("Reloaded: costly"));
    ASSERT_TRUE(host.run({"key", "Ctrl+Shift+]"}));
    ASSERT_TRUE(host.wait_for("[18/18] costly"));
}

// Heavy for a tenth of a second in every two: ten frames pass in a fifth of a second, so only the
// frames of the last seconds can tell.
TEST(GlazeInTheWindow, AnEffectThatIsSlowNowAndThenIsSwitchedOffToo) {
    test::HostProcess host({.plugins = {"glaze"}});
    ASSERT_TRUE(host.wait_for("Loaded 17 effects"));
    const std::string text =
        "#version 330 core\nin vec2 v_texcoord;\nout vec4 frag_color;\nuniform sampler2D u_input;\n"
        "uniform float u_time;\nvoid main() {\n    float sum = 0.0;\n"
        "    int loops = mod(u_time, 2.0) < 0.1 ? 1000 : 0;\n"
        "    for (int i = 0; i < loops; ++i) { sum = sin(sum + float(i)); }\n"
        "    frag_color = texture(u_input, v_texcoord) + vec4(sum * 1e-9);\n}\n";
    ASSERT_TRUE(replace_file(*user_config_dir() / "plugins/glaze/shaders/fitful.glsl", text));
    ASSERT_TRUE(host.wait_for("Loaded external shader 'fitful'"));
    for (const char* keys : {"Ctrl+Shift+[", "Ctrl+Shift+F"}) {
        ASSERT_TRUE(host.run({"key", keys}));
    }
    ASSERT_TRUE(host.wait_for("Effect 'fitful' was switched off"));
}

}  // namespace
}  // namespace tindral
