/*
 * Checks how uniforms and their annotations become sliders, and how the parameter window follows
 * the current effect. The tests save a shader or use the built-in ones, open the window by action
 * or key, and read the ranges of the sliders that the scripted user is shown. Their order matters,
 * since ElementsAre compares them one by one.
 */
#include "glaze_fixture.hpp"

namespace tindral::test {
namespace {

using testing::ElementsAre;

constexpr const char* kTitle = "Shader Parameters";

std::vector<host::Range> sliders(const host::ScriptedUser& user) {
    std::vector<host::Range> ranges;
    for (const host::Node* node : user.shown()) {
        if (node->kind == host::NodeKind::Slider) {
            ranges.push_back(node->range);
        }
    }
    return ranges;
}

MATCHER_P4(slider, min, max, value, step, "") {
    // The ranges hold floats and the expectations doubles: 0.2F is not equal to 0.2, so an exact
    // comparison would fail.
    const auto near = [](float a, double b) { return std::abs(a - b) < 1e-6; };
    return near(arg.min, min) && near(arg.max, max) && near(arg.value, value) &&
           near(arg.step, step);
}

TEST_F(Glaze, ASliderOfAUsersShaderHasItsHintedRangeAndChangesThePicture) {
    save("mine.glsl", painter("vec4(u_red / 4.0, u_green, plain, 1)", R"(
        uniform float u_red; // @param u_red 0.0 4.0
        uniform float plain;
        uniform float u_green; // @param min=0 max=9 default=1)"));
    ASSERT_TRUE(launch());
    choose("mine");
    act("toggle");
    host.press("Ctrl+Shift+;");
    // u_red has no step of its own and gets a twentieth of its range, 4 / 20 = 0.2. `min=0 max=9`
    // does not set a range, so u_green runs from 0 to 1 in steps of 0.01, though its default
    // counts. `plain` lacks the `u_` and gets no slider.
    EXPECT_THAT(sliders(host.user), ElementsAre(slider(0, 4, 0, 0.2), slider(0, 1, 1, 0.01)));
    EXPECT_EQ(host.user.find_window(kTitle)->height, 150);
    EXPECT_TRUE(host.user.sees("green") && !host.user.sees("u_green"));

    host.user.slide(0, 0.8F);
    // Red is 0.8 / 4 = 0.2, and 0.2 * 255 = 51; green stays at its default of 1, and `plain` at 0.
    EXPECT_EQ(color_of(TINDRAL_LAYER_COMPOSITE), (Rgba{51, 255, 0}));
}

TEST_F(Glaze, AnnotationsOutOfOrderAreMendedAndSaySoOnce) {
    // u_a has its ends swapped; u_b and u_c have steps that are not above zero and get a twentieth
    // of their range, 0.1 and 0.05; u_d has its default of 7 brought down to 0.5. u_e merely
    // leaves its step out, which is not mended and so not named.
    save("odd.glsl", painter("vec4(u_a, u_b, u_c, u_d)", R"(
        // @param u_a 1 0 0.1
        // @param u_b 0 2 0
        // @param u_c 0 1 -0.5
        // @param u_d 0 0.5 0.1
        // @param u_e 0 1
        uniform float u_a; // default=0.5
        uniform float u_b;
        uniform float u_c;
        uniform float u_d; // default=7
        uniform float u_e; // default=0.25)"));
    ASSERT_TRUE(launch());
    check_folder();
    const auto mended = std::ranges::count_if(host.log.entries(), [](const host::Entry& entry) {
        return entry.message == "Mended the parameters of 'odd': u_a, u_b, u_c, u_d";
    });
    EXPECT_EQ(mended, 1);
    choose("odd");
    act("params");
    EXPECT_THAT(sliders(host.user),
                ElementsAre(slider(0, 1, 0.5, 0.1), slider(0, 2, 0, 0.1), slider(0, 1, 0, 0.05),
                            slider(0, 0.5, 0.5, 0.1), slider(0, 1, 0.25, 0.05)));
}

TEST_F(Glaze, TheSlidersOfBuiltInEffectsCanReachTheirDefaultsAgain) {
    ASSERT_TRUE(launch());
    act("params");
    std::size_t count = 0;
    for (int effect = 0; effect < 17; ++effect) {
        act("next");
        SCOPED_TRACE(notice());
        for (const host::Range& range : sliders(host.user)) {
            // A default may lie between two steps, and snapping then moves it by up to half a
            // step; 0.51 leaves room for rounding.
            EXPECT_NEAR(range.snapped(range.value), range.value, range.step * 0.51F);
            ++count;
        }
    }
    // Without the total, the loop would also pass if no slider were shown.
    EXPECT_EQ(count, 43U);

    choose("Pixelate");
    EXPECT_THAT(sliders(host.user), ElementsAre(slider(1, 20, 4, 1)));
    choose("Bloom");
    EXPECT_THAT(sliders(host.user),
                ElementsAre(slider(0.1, 1, 0.5, 0.05), slider(0, 2, 0.6, 0.05)));
}

TEST_F(Glaze, TheWindowTogglesForThePanesEffectAndFollowsTheCycle) {
    save("bare.glsl", painter("vec4(1)"));
    ASSERT_TRUE(launch());
    act("toggle");
    act("params");
    EXPECT_TRUE(host.user.sees("CRT"));
    act("params");
    EXPECT_FALSE(host.user.sees(kTitle));

    // Away from the pane, cycling moves the window on but leaves the pane's effect.
    act("params");
    // With no function to ask for the focused pane, the step has no pane to act on; it is put back
    // before the window is asked for again.
    const auto focus = std::exchange(host.api.pane_get_focused, nullptr);
    act("next");
    EXPECT_TRUE(host.user.sees("Scanlines"));
    host.api.pane_get_focused = focus;
    act("params");
    EXPECT_TRUE(host.user.sees("CRT"));
    EXPECT_EQ(host.widgets.windows().size(), 1U);

    // The step away from the pane left the cycle at Scanlines, so two steps back go from 2 to 1 to
    // 18, the shader without parameters.
    act("prev");
    act("prev");
    EXPECT_TRUE(host.notices.contains("No parameters for this effect"));
    EXPECT_FALSE(host.user.sees(kTitle));

    // Moves on to CRT first: an effect without parameters would give no reason to create a window,
    // and the failure would not be reached.
    act("next");
    host.api.propwin_create = nullptr;
    act("params");
    EXPECT_TRUE(host.log.contains("Failed to create params window"));
}

}  // namespace
}  // namespace tindral::test
