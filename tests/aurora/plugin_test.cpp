/*
 * Runs the Aurora plugin inside a test host with a real OpenGL context and judges it by pixels,
 * log lines, windows and saved state. Most tests launch the plugin, play a tone through a second
 * client, let the host run frames and then draw the surface into an image. Frames advance the
 * spectrum, while drawing only shows what the last frame left, so the order of these steps
 * matters. One test at the end drives the renderer directly, without a host.
 */
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>

#include <complex>
#include <glm/mat4x4.hpp>
#include <numbers>

#include "aurora/entry_points.hpp"
#include "aurora/spectrum_renderer.hpp"
#include "base/c_ptr.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin {
namespace {

using host::NodeKind;
using testing::HasSubstr;

// The expected pictures are worked out from these: the surface is 64 slots of 10 pixels wide and
// 120 high. Tests that measure bars launch without num_bars and so rely on 64 being the default.
constexpr int kBars = 64;
constexpr int kSlot = 10;
constexpr int kHeight = 120;

/// The bars' levels by the textbook's sum, which shares nothing with the fast transform.
std::vector<double> levels_by_direct_dft(const std::vector<float>& samples) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const int size = static_cast<int>(samples.size());
    const auto magnitude = [&](int bin) {
        std::complex<double> sum;
        for (int i = 0; i < size; ++i) {
            // A Hann window that reaches 0 at the first and the last sample.
            const double window = 0.5 - 0.5 * std::cos(kTurn * i / (size - 1));
            sum += window * samples[i] * std::polar(1.0, -kTurn * bin * i / size);
        }
        return std::abs(sum);
    };
    // Bins are shared out by the square of the bar's number, so high bars cover more of them. With
    // 2048 samples, bar 22 starts at bin 121 and bar 23 at bin 132.
    const auto first_bin = [&](int bar) { return bar * bar * (size / 2) / (kBars * kBars); };

    std::vector<double> levels;
    for (int bar = 0; bar < kBars; ++bar) {
        // Low bars can have an empty range and still read one bin. With 2048 samples, bars 0 and 1
        // both read bin 0.
        const int count = std::max(1, first_bin(bar + 1) - first_bin(bar));
        // Starts just above 0 so that silence does not ask for the logarithm of 0.
        double mean = 1e-10;
        for (int i = 0; i < count; ++i) {
            mean += magnitude(first_bin(bar) + i) / count;
        }
        // Three decades fill the height: a mean of 1 gives the level 1, 0.1 gives about 0.67, and
        // 0.001 or less gives 0.
        levels.push_back(std::clamp(1 + std::log10(mean) / 3, 0.0, 1.0));
    }
    return levels;
}

/// How many pixels of the bar's middle column are drawn.
int drawn_height(const Image& image, int bar) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        // Any opacity but 0 counts, so the faded foot of a bar is included.
        count += test::pixel(image, bar * kSlot + 4, y).a != 0 ? 1 : 0;
    }
    return count;
}

bool is_blank(const Image& image) {
    return std::ranges::count(image.pixels, 0) == std::ssize(image.pixels);
}

class Aurora : public testing::Test {
protected:
    bool launch(const std::string& config = "{}") {
        host.settings.set_config("aurora", config);
        plugin = host.launch(plugin_exports());
        return plugin != nullptr;
    }

    void play(const std::vector<float>& samples) {
        const std::uint32_t stream = player.audio_out_open(TINDRAL_AUDIO_MEDIA);
        // The samples are queued before the stream starts, so they are there for the first frame.
        player.audio_out_write(stream, samples.data(), static_cast<int>(samples.size()));
        player.audio_out_start(stream);
    }

    const host::Node& first(NodeKind kind) {
        const std::vector<const host::Node*> shown = host.user.shown();
        // If no such node is shown, the index equals the size and at throws, which fails the test
        // and avoids reading past the end.
        return *shown.at(std::ranges::find(shown, kind, &host::Node::kind) - shown.begin());
    }

    Image draw() {
        const host::Node& surface = first(NodeKind::Surface);
        const TindralUiRenderContext area{surface.id, kBars * kSlot, kHeight};
        // Calls the surface's render callback directly, so no host frame passes and the bars do
        // not move.
        return test::draw_to_image(kBars * kSlot, kHeight, [&] { surface.on_render(&area); });
    }

    std::string state(int pane = 0) {
        // The text is copied into a string, so one state can be kept and compared with a later
        // one.
        return plugin_exports().plugin_save_pane_state(plugin, pane);
    }

    // Declared first and so destroyed last, which keeps a context alive while the host and its
    // plugin are torn down.
    test::GlContext context;
    test::TestHost host;
    sdk::Host player = host.client("player");
    host::Plugin* plugin = nullptr;
};

TEST_F(Aurora, AToneStandsInTheBarOfItsFrequencyAsHighAsADirectDftSays) {
    for (const double hertz : {440.0, 3100.0, 15000.0}) {
        SCOPED_TRACE(hertz);
        ASSERT_TRUE(launch(R"({"show_peaks":false})"));
        const int capture = player.audio_capture_open();
        // The capture starts before the tone, so that the test hears the same sound as the plugin
        // and can compute the levels from it.
        player.audio_capture_start(capture);
        // Quiet enough that no bar reaches the top.
        play(test::tone(hertz, 0.2, 0.002F));
        // One frame as long as the tone, so the whole sound has passed when the bars are measured.
        host.run_frames(1, 0.2);

        std::vector<float> heard(2048);
        ASSERT_EQ(player.audio_capture_read(capture, heard.data(), 2048), 2048);
        const std::vector<double> expected = levels_by_direct_dft(heard);
        const Image image = draw();
        std::vector<int> heights;
        for (int bar = 0; bar < kBars; ++bar) {
            heights.push_back(drawn_height(image, bar));
            // One pixel is allowed for rounding a level to whole rows.
            EXPECT_NEAR(heights[bar], expected[bar] * kHeight, 1) << "bar " << bar;
        }
        // The reverse of the squared spacing of the bins: a tone at a quarter of half the sample
        // rate would stand in bar 64 * 0.5 = 32.
        EXPECT_EQ(std::ranges::max_element(heights) - heights.begin(),
                  static_cast<int>(kBars * std::sqrt(hertz / (host::kSampleRate / 2.0))));
        host.stop(*plugin);
    }
}

TEST_F(Aurora, EveryDrawModeDrawsInEveryColorMode) {
    ASSERT_TRUE(launch(R"({"show_peaks":false,"bar_opacity":1,"solid_color":"#0f0",
        "line_thickness":4,"theme_color_indices":[0,0,8],
        "gradient":[{"position":0.4,"color":"#f00"},{"position":0.6,"color":"#00f"}]})"));
    // It fills bar 22, a third of the way along, to five sixths.
    play(test::tone(3000, 0.2, 0.004F));
    host.run_frames(1, 0.2);
    // Measured once, while bars are drawn; the line and the dots must pass through the same
    // height.
    const int top = kHeight - drawn_height(draw(), 22);

    // Bar 22 lies at about 0.34 of the width, before the stop at 0.4, so colouring by frequency
    // gives pure red. Its level of five sixths lies beyond 0.6, so colouring by amplitude gives
    // pure blue.
    const std::pair<const char*, test::Rgba> colors[] = {
        {"freq", {255, 0, 0}},    {"ampl", {0, 0, 255}}, {"solid", {0, 255, 0}},
        {"theme", {88, 91, 112}}, {"mesh", {255, 0, 0}},
    };
    std::map<std::string, std::ptrdiff_t> ink;
    for (const char* shape : {"bars", "line", "dots"}) {
        for (const auto& [mode, color] : colors) {
            ASSERT_TRUE(host.user.select(shape) && host.user.select(mode));
            const Image image = draw();
            EXPECT_EQ(test::pixel(image, 22 * kSlot + 5, top + 1), color) << shape << " " << mode;
            // Twenty pixels above the foot only a bar has ink, as the line and the dots run near
            // the top.
            const bool filled = test::pixel(image, 22 * kSlot + 5, kHeight - 20).a != 0;
            EXPECT_EQ(filled, std::string_view(shape) == "bars") << shape;
            // Each colour mode overwrites the count, so the comparison below uses the last one for
            // both shapes.
            ink[shape] = std::ssize(image.pixels) - std::ranges::count(image.pixels, 0);
        }
    }
    EXPECT_LT(ink["dots"], ink["line"]);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(Aurora, ThePanelAndTheActionsFollowEachOther) {
    ASSERT_TRUE(launch(R"({"position":"top","size":10})"));
    EXPECT_EQ(host.user.find_window("Aurora")->placement, host::Placement::Top);
    EXPECT_EQ(host.user.find_window("Aurora")->fraction, 0.25F);
    EXPECT_EQ(host.actions.all().size(), 14U);

    for (const char* action : {"draw_mode", "color_mode", "toggle_peaks", "bars_increase"}) {
        host.actions.invoke(std::string("aurora.") + action);
    }
    // The panel's texts are checked after the host has run frames, once the actions have taken
    // effect.
    host.run_frames();
    for (const char* text : {"line", "ampl", "peaks:off", "128 bars"}) {
        EXPECT_TRUE(host.user.sees(text)) << text;
    }
    EXPECT_TRUE(host.log.contains("Bars: 128"));

    host.user.click("Peaks");
    // The callback is called by hand with a label that no row has. The draw mode must stay at
    // line, while the click before it has switched the peaks on again.
    first(NodeKind::Dropdown).on_select(3, "no such mode");
    EXPECT_THAT(state(), HasSubstr(R"("show_peaks":true,"draw_mode":"line")"));
}

TEST_F(Aurora, TheColorModeActionNamesEachModeThatItGoesThrough) {
    ASSERT_TRUE(launch());
    const auto action =
        std::ranges::find(host.actions.all(), "aurora.color_mode", &host::Action::id);
    // The iterator is kept through the loop, so the test sees the label change in the host's own
    // entry.
    ASSERT_NE(action, host.actions.all().end());
    for (const char* mode : {"amplitude", "solid", "theme", "mesh", "frequency"}) {
        host.actions.invoke("aurora.color_mode");
        EXPECT_TRUE(host.log.contains(std::string("Color mode: ") + mode)) << mode;
        EXPECT_THAT(action->label, HasSubstr(mode));
    }
}

TEST_F(Aurora, ItsFramesWriteNothingToStandardError) {
    testing::internal::CaptureStderr();
    const bool launched = launch();
    play(test::tone(1000, 0.2));
    host.run_frames(5);
    const std::string written = testing::internal::GetCapturedStderr();
    // Checked only after the capture has ended, since a failed ASSERT returns at once and would
    // leave standard error captured.
    ASSERT_TRUE(launched);
    EXPECT_THAT(written, testing::Not(HasSubstr("on_frame")));
}

TEST_F(Aurora, WhileHiddenItNeitherDrawsNorMovesNorAsksForFrames) {
    // Adds up running counters, so any new request from any window raises the sum.
    const auto redraws = [&] {
        std::uint64_t requests = 0;
        for (const auto& [id, window] : host.widgets.windows()) {
            requests += window.redraw_requests;
        }
        return requests;
    };
    ASSERT_TRUE(launch());
    host.run_frames(30);
    const Image before = draw();
    EXPECT_FALSE(is_blank(before));

    host.actions.invoke("aurora.toggle");
    // Lets the toggle's own redraw pass before the counter is read.
    host.run_frames(1);
    const std::uint64_t hidden = redraws();
    play(test::tone(1000, 0.2));
    host.run_frames(5);
    EXPECT_TRUE(is_blank(draw()));
    EXPECT_EQ(redraws(), hidden);

    host.actions.invoke("aurora.toggle");
    // No frame runs between showing and drawing, so equal pixels prove that the tone played while
    // hidden moved nothing.
    EXPECT_EQ(draw().pixels, before.pixels);
    host.run_frames(1);
    EXPECT_GT(redraws(), hidden);
}

TEST_F(Aurora, TheSettingsDialogEditsTheRunningSpectrum) {
    ASSERT_TRUE(launch(R"({"num_bars":100})"));
    host.run_frames(30);
    host.user.click("Settings");
    // The second click must not open another dialog.
    host.user.click("Settings");
    EXPECT_EQ(host.widgets.windows().size(), 2U) << "the panel and one dialog";

    host.user.slide(1, 0.5F);
    EXPECT_FALSE(is_blank(draw())) << "the opacity leaves the bars standing";
    host.user.slide(0, 20);
    EXPECT_TRUE(is_blank(draw())) << "the smoothing restarts them";
    // Slider 2 is the peak gravity, and 99 is held to its limit of 10, as the state below shows.
    host.user.slide(2, 99);
    EXPECT_TRUE(host.user.sees("20.0"));

    const host::Node& bar_counts = first(NodeKind::Dropdown);
    // 100 is not among the choices, so the row for 64 is marked while the setting itself stays at
    // 100.
    EXPECT_EQ(bar_counts.rows.at(bar_counts.selected).label, "64");
    // Neither -1 nor 8 names a row, and both must leave the 100 bars alone.
    bar_counts.on_select(-1, "");
    bar_counts.on_select(8, "");
    EXPECT_THAT(state(), HasSubstr(R"("num_bars":100,"smoothing":20.000,"peak_gravity":10.000)"));
    host.user.select("16");
    EXPECT_THAT(state(), HasSubstr(R"("num_bars":16,)"));
    EXPECT_THAT(state(), HasSubstr(R"("bar_opacity":0.500)"));

    host.user.close("Aurora Settings");
    host.user.click("Settings");
    // The reopened dialog starts from the running value and not from the configuration's default.
    EXPECT_EQ(first(NodeKind::Slider).range.value, 20);

    host.user.close("Aurora Settings");
    // A host function that is null stands for a host without dialogs; the click must end in a log
    // line.
    host.api.ui_create_dialog = nullptr;
    host.user.click("Settings");
    EXPECT_TRUE(host.log.contains("Failed to create settings dialog"));
}

TEST_F(Aurora, ADialogThatTheHostCannotReportOnCountsAsOpenAndKeepsWorking) {
    host.api.ui_dialog_is_open = nullptr;
    ASSERT_TRUE(launch());
    host.user.click("Settings");
    // These frames give the plugin the chance to treat the dialog as closed, which it must not do
    // when it has no way to ask.
    host.run_frames(2);
    host.user.click("Settings");
    EXPECT_EQ(host.widgets.windows().size(), 2U) << "the panel and one dialog";

    host.user.slide(0, 20);
    EXPECT_TRUE(host.user.sees("20.0"));
    EXPECT_THAT(state(), HasSubstr(R"("smoothing":20.000)"));
}

TEST_F(Aurora, PaneStateBelongsToItsOwnPaneAndOutlivesARestart) {
    ASSERT_TRUE(launch());
    const int own = host::pane_of(host.user.find_window("Aurora")->id);
    const std::string defaults = state(own);
    EXPECT_EQ(state(own + 1), "{}");
    // State meant for another pane is ignored, and so is a null text for its own pane.
    plugin_exports().plugin_restore_pane_state(plugin, own + 1, R"({"num_bars":8})");
    plugin_exports().plugin_restore_pane_state(plugin, own, nullptr);
    EXPECT_EQ(state(own), defaults);

    plugin_exports().plugin_restore_pane_state(plugin, own, R"({"fft_size":8192,"num_bars":8})");
    host.stop(*plugin);
    EXPECT_EQ(state(), "{}");
    // The configuration is empty this time, so the 8 bars can only come from the restored state.
    ASSERT_TRUE(launch());
    play(test::tone(1000, 0.5));
    host.run_frames(1, 0.5);
    EXPECT_THAT(state(), HasSubstr(R"("fft_size":8192,"num_bars":8,)"));
}

TEST_F(Aurora, AStartThatFailsOrIsDisabledLeavesNothingBehind) {
    // Static because the lambdas below become plain C function pointers and so cannot capture a
    // local variable. It rises with each open and falls with each close.
    static int open_captures = 0;
    host.api.audio_capture_open = [](TindralHost*) { return ++open_captures; };
    host.api.audio_capture_close = [](TindralHost*, int) { --open_captures; };
    // After a failed launch the plugin pointer is null, and saving its state must still answer
    // with an empty object.
    const auto expect_nothing_but = [&](const char* message) {
        host.run_frames();
        EXPECT_TRUE(host.log.contains(message)) << message;
        EXPECT_TRUE(host.actions.all().empty() && host.widgets.windows().empty()) << message;
        EXPECT_EQ(open_captures, 0) << message;
        EXPECT_EQ(state(), "{}") << message;
    };

    // Being disabled counts as a successful launch, so this one is stopped like any other.
    EXPECT_TRUE(launch(R"({"enabled":false})"));
    expect_nothing_but("Plugin disabled in config");
    host.stop(*plugin);

    // The faults add up from here on. Each new one is reported in place of those before it, which
    // shows the order of the start: OpenGL functions first, then the capture, then the panel.
    host.api.ui_create_panel = nullptr;
    EXPECT_FALSE(launch());
    expect_nothing_but("Failed to create widget panel");

    host.api.audio_capture_open = nullptr;
    EXPECT_FALSE(launch());
    expect_nothing_but("Host audio capture is unavailable or permission was denied");

    glfwMakeContextCurrent(nullptr);
    EXPECT_FALSE(launch());
    expect_nothing_but("Failed to load GL function pointers");
}

TEST(AuroraRenderer, DrawsInASecondContextAndDeletesOnlyItsOwnVertexArray) {
    const test::GlContext context;
    // Passing the first window makes the contexts share programs and buffers. Vertex arrays are
    // not shared in OpenGL, so the renderer needs one for each context.
    const CPtr<GLFWwindow, glfwDestroyWindow> second(
        glfwCreateWindow(8, 8, "second", nullptr, context.window()));
    SpectrumProcessor processor;
    processor.init({});
    std::vector<float> click(2048);
    // A single click in the middle of the block, where a window is near its peak, has energy at
    // every frequency and so raises bars across the width.
    click[1024] = 1;
    processor.process(click, 0);

    auto program = load_spectrum_program();
    SpectrumRenderer renderer;
    renderer.init(*program);
    const auto draw = [&] {
        return test::draw_to_image(256, 8, [&] {
            renderer.render(processor, {0, 0, 256, 8}, render::pixel_projection(256, 8), {});
        });
    };
    const Image in_first = draw();
    EXPECT_FALSE(is_blank(in_first));

    // It has the same name here as the renderer's has in the first context.
    glfwMakeContextCurrent(second.get());
    const render::GlVertexArray foreign = render::GlVertexArray::create();
    // Leaves the other vertex array bound, so that drawing has to bind the renderer's own.
    glBindVertexArray(foreign.get());
    EXPECT_EQ(draw().pixels, in_first.pixels);

    // The second context is current here. Deleting the first context's name in it would destroy
    // the foreign array, which the next line rules out.
    renderer.shutdown();
    EXPECT_TRUE(glIsVertexArray(foreign.get()));
    // After shutdown, rendering draws nothing.
    EXPECT_TRUE(is_blank(draw()));
}

}  // namespace
}  // namespace tindral::plugin
