/*
 * Drives the timbre plugin in a test host as a user would, and checks the panel's text, rows and
 * sliders against the host's real effect chain. The helpers for adding and clicking run frames
 * afterwards, so that the panel has caught up before a test reads it. Several tests replace
 * entries of host.api with null or a stub, to see how the plugin copes with a host that refuses or
 * answers oddly.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "sdk/text.hpp"
#include "support/test_host.hpp"
#include "timbre/dsp_models.hpp"
#include "timbre/entry_points.hpp"

namespace tindral::plugin::timbre {
namespace {

using host::NodeKind;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kHint = "Select an effect to see parameters";

class Timbre : public testing::Test {
protected:
    // The members below are initialised before this body runs, so the plugin is already launched
    // when the first frames pass.
    Timbre() { host.run_frames(); }

    void add(const char* effect) {
        EXPECT_TRUE(host.user.select(effect));
        host.run_frames();
    }

    void click(const char* button) {
        EXPECT_TRUE(host.user.click(button));
        host.run_frames();
    }

    // Runs no frames: tests read the panel straight after it, so a selection must take effect at
    // once.
    void select_row(int row) { host.input.select(all(NodeKind::List).at(0)->id, row); }

    // Keeps the order of shown(), so an index counts only visible nodes of that kind. Tests that
    // need a node later keep its id.
    std::vector<const host::Node*> all(NodeKind kind) {
        std::vector<const host::Node*> nodes = host.user.shown();
        std::erase_if(nodes, [&](const host::Node* node) { return node->kind != kind; });
        return nodes;
    }

    /// The list's rows, with ">" before the selected one.
    std::vector<std::string> rows() {
        const host::Node& list = *all(NodeKind::List).at(0);
        std::vector<std::string> texts;
        texts.reserve(list.rows.size());
        for (const host::ListRow& row : list.rows) {
            // The size of texts is the index of the row being built, since the row is appended
            // only afterwards.
            texts.push_back((list.selected == std::ssize(texts) ? ">" : "") + row.label + " " +
                            row.badge);
        }
        return texts;
    }

    std::vector<std::string> sliders() {
        std::vector<std::string> texts;
        for (const host::Node* slider : all(NodeKind::Slider)) {
            const auto [min, max, value, step] = slider->range;
            texts.push_back(sdk::format("%g in %g..%g by %g", value, min, max, step));
        }
        return texts;
    }

    // Asks the mixer itself and not host.api, so it still tells the truth when a test has replaced
    // an API entry.
    DspChain real_chain() { return parse_chain(host.mixer.dsp().chain_json().c_str()); }

    /// What the meter reads on the left once a steady 10 kHz tone has settled.
    float meter_for_a_high_tone() {
        const sdk::Host player = host.client("player");
        const std::vector<float> samples = test::tone(10000, 0.5);
        const std::uint32_t stream = player.audio_out_open(TINDRAL_AUDIO_MEDIA);
        // Queued before the start, so that the stream has sound from its first moment.
        player.audio_out_write(stream, samples.data(), static_cast<int>(samples.size()));
        player.audio_out_start(stream);
        host.run_frames(1, 0.3);
        player.audio_out_close(stream);
        // No frame has run since the stream was closed, so the label still shows the tone's level.
        for (const host::Node* label : all(NodeKind::Label)) {
            if (label->text.starts_with("L:")) {
                // stof stops at the space: "L:-6.0 R:-6.0 dB" gives -6.
                return std::stof(label->text.substr(2));
            }
        }
        // NaN fails each of the EQ, LT and GT checks, so a missing label cannot pass for a
        // reading.
        return NAN;
    }

    // Must stay above `plugin`, whose initialiser uses it.
    test::TestHost host;
    host::Plugin* plugin = host.launch(plugin_exports());
};

TEST_F(Timbre, ALowPassLowersTheMeterForAHighToneUntilItIsBypassedOpenedOrRemoved) {
    EXPECT_TRUE(host.user.sees("L:-60.0 R:-60.0 dB")) << "silence";
    // An amplitude of 0.5 is 20 * log10(0.5) = -6.02 dB, which the label rounds to -6.0.
    EXPECT_EQ(meter_for_a_high_tone(), -6);
    add("Low-pass");
    EXPECT_LT(meter_for_a_high_tone(), -40);

    click("Bypass");
    EXPECT_THAT(rows(), ElementsAre(">Low-pass OFF"));
    EXPECT_EQ(meter_for_a_high_tone(), -6);
    click("Bypass");
    EXPECT_LT(meter_for_a_high_tone(), -40);

    // Moves the first slider from 1000, far below the 10 kHz tone, to 20000, above it. The filter
    // may then still take a little, hence -7 and not -6.
    host.user.slide(0, 20000);
    EXPECT_GT(meter_for_a_high_tone(), -7);
    click("Reset");
    EXPECT_THAT(sliders(), ElementsAre("1000 in 20..20000 by 10", "0.7 in 0.1..10 by 0.1"));
    EXPECT_LT(meter_for_a_high_tone(), -40);

    click("Remove");
    EXPECT_EQ(meter_for_a_high_tone(), -6);
}

TEST_F(Timbre, EffectsAreAddedBehindTheSelectionMovedAndRemoved) {
    // With no effects there is nothing to act on, and each button must cope with that.
    for (const char* button : {"Remove", "Bypass", "↑", "↓", "Reset"}) {
        click(button);
    }
    // This is the selector's prompt and not an effect, so choosing it adds nothing.
    add("Add effect…");
    EXPECT_THAT(rows(), IsEmpty());

    add("Gain");
    add("Delay");
    select_row(0);
    // Goes in right behind the selected Gain, before Delay, and takes over the selection.
    add("High-pass");
    EXPECT_THAT(rows(), ElementsAre("Gain ON", ">High-pass ON", "Delay ON"));
    EXPECT_TRUE(host.user.sees("Add effect…"));
    EXPECT_FALSE(host.user.sees(kHint));

    // The second click finds the row already at the top and leaves it there. Below, the third "↓"
    // does the same at the bottom.
    click("↑");
    click("↑");
    EXPECT_THAT(rows(), ElementsAre(">High-pass ON", "Gain ON", "Delay ON"));
    click("↓");
    click("↓");
    click("↓");
    EXPECT_THAT(rows(), ElementsAre("Gain ON", "Delay ON", ">High-pass ON"));
    EXPECT_EQ(real_chain().back().type_id, "highpass");

    // The selection goes to the row that moves into the gap or, when the last row went, to the new
    // last one.
    click("Remove");
    EXPECT_THAT(rows(), ElementsAre("Gain ON", ">Delay ON"));
    select_row(0);
    click("Remove");
    EXPECT_THAT(rows(), ElementsAre(">Delay ON"));
    click("Remove");
    EXPECT_THAT(real_chain(), IsEmpty());
    EXPECT_THAT(sliders(), IsEmpty());
    EXPECT_TRUE(host.user.sees(kHint));
}

TEST_F(Timbre, ASliderStaysUnderThePointerAndItsValueIsThereOnReturn) {
    add("Gain");
    add("Delay");
    // Delay was added last and is selected, so these are its sliders; the third is the time.
    const TindralNode time = all(NodeKind::Slider).at(2)->id;
    host.input.slide(time, 125);
    host.run_frames();
    // A rebuilt slider would have a new id, and the pointer would lose it in the middle of a drag.
    EXPECT_EQ(all(NodeKind::Slider).at(2)->id, time);
    EXPECT_TRUE(host.user.sees("125.00"));
    // Values are sorted by name, which puts time_ms at index 2.
    EXPECT_EQ(real_chain().at(1).params.at(2), (DspParamValue{"time_ms", 125}));

    select_row(0);
    EXPECT_TRUE(host.user.sees("Gain (dB)"));
    select_row(1);
    EXPECT_THAT(sliders(), ElementsAre("0.35 in 0..0.9 by 0.01", "0.4 in 0..1 by 0.01",
                                       "125 in 1..1000 by 1"));
}

TEST_F(Timbre, RowsThatTheHostCannotRemoveAreHiddenAndTheirSlidersStillWork) {
    // Without this call the panel cannot delete the old sliders when the selection changes.
    host.api.ui_clear_children = nullptr;
    add("Gain");
    const TindralNode gain = all(NodeKind::Slider).at(0)->id;
    add("Delay");
    EXPECT_THAT(sliders(), ElementsAre("0.35 in 0..0.9 by 0.01", "0.4 in 0..1 by 0.01",
                                       "250 in 1..1000 by 1"));

    // Gain's slider is hidden and Delay is selected, yet the value must reach Gain, the effect
    // that the slider was made for.
    host.input.slide(gain, 6);
    EXPECT_EQ(real_chain().at(0).params.at(0), (DspParamValue{"gain_db", 6}));
    select_row(0);
    EXPECT_THAT(sliders(), ElementsAre("6 in -24..24 by 0.5"));
}

TEST_F(Timbre, WhatTheCatalogDoesNotKnowIsStillShown) {
    // A lambda without captures converts to the plain function pointer that the API table holds.
    // It returns the full length, even if less was copied.
    host.api.dsp_get_chain_json = [](TindralHost*, char* buffer, int size) {
        const std::string_view document = R"({"buses":[{"bus":"playback","effects":[
            {"display_name":"Odd","type_id":"odd","params":{"wobble":2.5}},
            {"display_name":"Bare","type_id":"gain"}]}]})";
        document.copy(buffer, size);
        return static_cast<int>(document.size());
    };
    // The edit makes the panel read the chain again and so meet the replaced document.
    add("Gain");
    click("Reset");
    EXPECT_TRUE(host.user.sees("wobble"));
    // A parameter without a catalogue entry gets the range 0..1, and its value is shown even when
    // it lies outside.
    EXPECT_THAT(sliders(), ElementsAre("2.5 in 0..1 by 0.01"));
    select_row(1);
    EXPECT_TRUE(host.user.sees("No parameters"));
}

TEST_F(Timbre, ARefusedEditChangesNothingAndAMissingChainIsAnEmptyOne) {
    add("Gain");
    host.api.dsp_add_effect = nullptr;
    add("Delay");
    EXPECT_THAT(rows(), ElementsAre(">Gain ON"));
    EXPECT_TRUE(host.user.sees("Add effect…"));

    host.api.dsp_set_param = nullptr;
    host.user.slide(0, 6);
    // Selecting the row again shows the chain's value, still 0, and not the 6 that was refused.
    select_row(0);
    EXPECT_THAT(sliders(), ElementsAre("0 in -24..24 by 0.5"));

    // A negative size stands for failure. The click makes the panel read the chain again, and the
    // Gain row goes.
    host.api.dsp_get_chain_json = [](TindralHost*, char*, int) { return -1; };
    click("Bypass");
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_TRUE(host.user.sees(kHint));
}

// A Gain moved down in its steps of half a decibel, from a tone at -26 dB to one at -50 dB, and a
// tone that starts quiet.
TEST_F(Timbre, TheMeterShowsEachLevelWithinItsPrecisionHoweverSlowlyItMoves) {
    // Static, because a lambda that becomes a function pointer cannot capture a local variable.
    static float s_level = 0;
    host.api.dsp_get_levels = [](TindralHost*, const char*, float* left, float* right, float*,
                                 float*) {
        *left = s_level;
        *right = s_level * 2;
    };
    // 20 * log10(0.002) is -53.98. The right side is twice as high, which adds 6.02 dB and gives
    // -47.96.
    s_level = 0.002F;
    host.run_frames();
    EXPECT_TRUE(host.user.sees("L:-54.0 R:-48.0 dB")) << "a quiet start is shown too";

    // Halves are exact in binary, so the loop does reach -50. There a step changes the level by
    // only about 0.0002, which a fixed threshold on the level could miss.
    for (double decibels = -26; decibels >= -50; decibels -= 0.5) {
        s_level = static_cast<float>(std::pow(10, decibels / 20));
        host.run_frames();
        const std::string shown = sdk::format("L:%.1f R:%.1f dB", decibels, decibels + 6.0206);
        ASSERT_TRUE(host.user.sees(shown)) << shown;
    }
    // The logarithm of zero has no finite value; the display stops at -60.
    s_level = 0;
    host.run_frames();
    EXPECT_TRUE(host.user.sees("L:-60.0 R:-60.0 dB"));
}

TEST_F(Timbre, EachRequestOpensAnotherPanelUnlessTheHostRefuses) {
    add("Delay");
    host.actions.invoke("timbre.open_panel");
    EXPECT_TRUE(host.create_pane(*plugin));
    host.run_frames();
    // One panel from the launch, one from the action and one from create_pane.
    EXPECT_EQ(host.widgets.windows().size(), 3U);
    EXPECT_THAT(rows(), ElementsAre("Delay ON"));

    host.user.close("Timbre");
    host.api.ui_create_panel = nullptr;
    EXPECT_FALSE(host.create_pane(*plugin));
    EXPECT_TRUE(host.log.contains("Failed to create DSP panel"));
    host.run_frames();

    host.stop(*plugin);
    // Once stopped, the plugin must refuse a pane and not use what it had while running.
    EXPECT_EQ(plugin_exports().plugin_on_create_pane(plugin), TINDRAL_PLUGIN_FAILED);
    EXPECT_TRUE(host.start(*plugin)) << "it starts without a panel too";
}

}  // namespace
}  // namespace tindral::plugin::timbre
