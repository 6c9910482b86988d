// The actions and the pane state, which both work on the model alone.
#include <gtest/gtest.h>

#include "aurora/actions.hpp"
#include "aurora/pane_state.hpp"

namespace tindral::plugin {
namespace {

/// A model whose bars have risen, so that a restart of the processor shows.
SpectrumModel running(const SpectrumConfig& config) {
    SpectrumModel model{config};
    model.rebuild_processor_state();
    // Even an empty block of samples lifts the first bar above 0, which is what restarted relies
    // on. The state is rebuilt first so that the processor has the configuration's bar count.
    model.processor.process({}, 0);
    return model;
}

// Tells something only about a model that came from running, as a fresh processor has no risen
// bars either.
bool restarted(const SpectrumModel& model) {
    return model.processor.smoothed()[0] == 0;
}

std::string run(const std::string& name, SpectrumModel& model) {
    const auto action =
        std::ranges::find(spectrum_actions(), "aurora." + name, &SpectrumAction::id);
    // An unknown name gives a text that no case expects, so a misspelt action fails the test and
    // the end iterator is not dereferenced.
    return action != spectrum_actions().end() ? action->run(model) : "no such action";
}

TEST(AuroraActions, EachTakesOneStepAndStopsAtItsBound) {
    // The messages are those of successive runs on one model. An empty message means that the
    // action found nothing left to change.
    struct Case {
        const char* action;
        SpectrumConfig config;
        std::vector<const char*> messages;
        bool restarts = false;
    };
    // The last step is shortened to end on the bound: 57 goes to 59 and then 60, and 150 bars
    // double to 300 and then stop at 512. A smoothing of 100, already above the 60 that stepping
    // up reaches, goes down by an ordinary step to 98.
    const Case cases[] = {
        {"toggle", {}, {"Spectrum hidden", "Spectrum visible"}},
        {"toggle_peaks", {}, {"Peaks OFF", "Peaks ON"}},
        {"draw_mode", {}, {"Draw mode: line", "Draw mode: dotted", "Draw mode: bars"}},
        {"color_mode",
         {},
         {"Color mode: amplitude", "Color mode: solid", "Color mode: theme", "Color mode: mesh",
          "Color mode: frequency"}},
        {"sensitivity_up", {.smoothing = 57}, {"Smoothing: 59.0 Hz", "Smoothing: 60.0 Hz"}, true},
        {"sensitivity_down", {.smoothing = 3}, {"Smoothing: 1.0 Hz", "Smoothing: 0.5 Hz"}, true},
        {"sensitivity_down", {.smoothing = 100}, {"Smoothing: 98.0 Hz"}, true},
        {"bars_increase", {.num_bars = 150}, {"Bars: 300", "Bars: 512", ""}, true},
        {"bars_increase", {.num_bars = 512}, {""}},
        {"bars_decrease", {.num_bars = 11}, {"Bars: 5", "Bars: 4", ""}, true},
        {"opacity_up", {}, {"Bar opacity: 100%", "Bar opacity: 100%"}},
        {"opacity_down", {.color{.bar_opacity = 0.25F}}, {"Bar opacity: 15%", "Bar opacity: 10%"}},
        {"gravity_up", {.peak_gravity = 9.2F}, {"Peak gravity: 9.7", "Peak gravity: 10.0"}, true},
        {"gravity_down", {.peak_gravity = 0.7F}, {"Peak gravity: 0.2", "Peak gravity: 0.0"}, true},
        {"line_thickness_up",
         {.line_thickness = 19.2F},
         {"Line thickness: 19.7 px", "Line thickness: 20.0 px"}},
        {"line_thickness_down",
         {.line_thickness = 1.2F},
         {"Line thickness: 0.7 px", "Line thickness: 0.5 px"}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.action);
        SpectrumModel model = running(entry.config);
        for (const char* message : entry.messages) {
            EXPECT_EQ(run(entry.action, model), message);
        }
        // Nothing is processed between the runs, so a restart by any of the steps still shows
        // here, even if the last step changed nothing.
        EXPECT_EQ(restarted(model), entry.restarts);
        EXPECT_EQ(std::ssize(model.processor.smoothed()), model.config.num_bars);
    }
}

TEST(AuroraPaneState, EverySavedSettingComesBack) {
    // Written exactly as format_pane_state writes it, with its order of keys and three decimals,
    // because the test compares the texts themselves.
    const char* text =
        R"({"visible":false,"fft_size":512,"num_bars":100,"smoothing":3.500,"peak_gravity":0.250,)"
        R"("show_peaks":false,"draw_mode":"dotted","color_mode":"theme","bar_opacity":0.400,)"
        R"("background_opacity":0.125})";
    SpectrumModel model;
    apply_pane_state(text, model);
    EXPECT_EQ(format_pane_state(model), text);
    // The model's processor was not set up beforehand, so its 100 bars show that applying the
    // state rebuilds it.
    EXPECT_EQ(model.processor.smoothed().size(), 100U);
}

TEST(AuroraPaneState, ADamagedTextCannotLeaveTheConfigurationsLimits) {
    // Line is not the default draw mode, so the cases can tell a value that was kept from one that
    // fell back to bars.
    const SpectrumConfig before{.draw_mode = DrawMode::Line};
    // Numbers in range of the type are clamped, such as an opacity of 7 to 1, while nan, inf and
    // 1e99 are ignored. A draw mode that is unknown here falls back to bars, line_continuous
    // included, though the configuration accepts that name. A space is allowed after the colon but
    // not before it.
    const std::pair<const char*, SpectrumConfig> cases[] = {
        {"{}", before},
        {"no JSON at all \"draw_mode\":\"unfinished", before},
        {R"({"show_peaks" : false,"show_peaks":"false"})", before},
        {R"({"fft_size":1000})", before},
        {R"({"fft_size":-2048})", before},
        {R"({"fft_size":4294967552})", before},
        {R"({"smoothing":nan,"peak_gravity":inf,"bar_opacity":1e99})", before},
        {R"({"draw_mode":"line_continuous","show_peaks": false})", {.show_peaks = false}},
        {R"({"draw_mode":"","num_bars":99999999999999999999,"bar_opacity":7})",
         {.num_bars = 512, .color{.bar_opacity = 1}}},
        {R"({"draw_mode":1,"num_bars":"x","smoothing":-5,"peak_gravity":-1})",
         {.num_bars = 4, .smoothing = 0.1F, .peak_gravity = 0}},
    };
    for (const auto& [text, expected] : cases) {
        SpectrumModel model = running(before);
        apply_pane_state(text, model);
        EXPECT_EQ(model.config, expected) << text;
        // Applying a state restarts the processor even when the text changes no setting.
        EXPECT_TRUE(restarted(model)) << text;
    }
}

}  // namespace
}  // namespace tindral::plugin
