/*
 * Drives the effect plugin through its keys and actions and checks notices, log lines and which
 * layers hold an effect. Where the fixture's host cannot tell enough, a test replaces single
 * operations in `host.api` with lambdas that keep count or make a compile fail.
 */
#include <set>

#include "glaze_fixture.hpp"

namespace tindral::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(Glaze, TheKeysToggleAndCycleTheFocusedPanesEffect) {
    ASSERT_TRUE(launch());
    host.press("Ctrl+Shift+[");
    EXPECT_EQ(notice(), "[info] Glaze: [17/17] Background Blur");
    EXPECT_FALSE(effects->any_attached()) << "cycling alone attaches nothing";
    // With nothing attached, "off" has nothing to remove and gives no notice; compare the notice
    // further down, after a toggle.
    act("off");
    EXPECT_EQ(notice(), "");

    host.press("Ctrl+Shift+F");
    EXPECT_EQ(notice(), "[info] Glaze: Background Blur");
    EXPECT_TRUE(effects->any_attached(TINDRAL_LAYER_BACKGROUND));
    // While an effect is on, cycling swaps it at once, here from the background layer to the
    // content layer.
    host.press("Ctrl+Shift+]");
    EXPECT_FALSE(effects->any_attached(TINDRAL_LAYER_BACKGROUND));
    EXPECT_TRUE(effects->any_attached(TINDRAL_LAYER_CONTENT));
    host.press("Ctrl+Shift+F");
    EXPECT_EQ(notice(), "[info] Glaze: Effect OFF on pane 1");
    EXPECT_FALSE(effects->any_attached());

    act("toggle");
    act("off");
    EXPECT_EQ(notice(), "[info] Glaze: All effects removed");
    EXPECT_FALSE(effects->any_attached());

    host.api.pane_get_focused = nullptr;
    act("toggle");
    EXPECT_TRUE(host.log.contains("toggle: no focused pane"));
}

TEST_F(Glaze, EachPaneKeepsItsOwnEffectUntilTheShutdown) {
    // The host has effects on one pane only, so the test keeps the books for several.
    using Place = std::pair<int, int>;
    // Operations are plain function pointers, so the lambdas cannot capture, and what they share
    // must be static.
    static int focused = 0;
    // A multiset, so that attaching twice to one place shows as two entries.
    static std::multiset<Place> attached;
    host.api.pane_get_focused = [](TindralHost*) { return focused; };
    host.api.fx_attach_effect = [](TindralHost*, std::uint32_t, int pane, int layer, int) {
        attached.emplace(pane, layer);
    };
    host.api.fx_detach_effect = [](TindralHost*, std::uint32_t, int pane, int layer) {
        // `extract` removes one entry and returns an empty handle, which is false, if there was
        // none. A detach without an attach therefore fails.
        EXPECT_TRUE(attached.extract({pane, layer}));
    };
    save("mine.glsl", painter("vec4(1)", "// @layer cursor"));
    ASSERT_TRUE(launch());

    choose("mine");
    for (const int pane : {2, 3, 4, 5}) {
        focused = pane;
        act("toggle");
    }
    // Pane 5 was focused last, so it alone loses its effect.
    act("off");
    focused = 4;
    choose("Vignette");
    // The new annotation moves the effect to another layer. Panes 2 and 3 must follow, while pane
    // 4 has changed to Vignette and must not.
    save("mine.glsl", painter("vec4(1)", "// @layer scrollbar"));
    check_folder();
    EXPECT_THAT(attached,
                ElementsAre(Place{2, TINDRAL_LAYER_SCROLLBAR}, Place{3, TINDRAL_LAYER_SCROLLBAR},
                            Place{4, TINDRAL_LAYER_COMPOSITE}));

    static int destroyed;
    // Set apart from the declaration, so that a repeated run in the same process starts from zero
    // again.
    destroyed = 0;
    host.api.fx_destroy_effect = [](TindralHost*, std::uint32_t) {
        EXPECT_THAT(attached, IsEmpty());
        ++destroyed;
    };
    host.stop(*plugin);
    // The 17 built-in effects and "mine".
    EXPECT_EQ(destroyed, 18);
}

TEST_F(Glaze, ItStartsWithTheEffectsThatCompileButNotWithNone) {
    static const auto create = host.api.fx_create_effect;
    host.api.fx_create_effect = [](TindralHost* caller, const char* name, int passes,
                                   const char* const* sources, const float* scales) {
        const char* broken = "broken";
        // Names with a leading C and effects of several passes get a source that cannot compile.
        // It goes through the real operation, so the error is a real one; 11 of the 17 remain.
        return name[0] == 'C' || passes > 1 ? create(caller, name, 1, &broken, nullptr)
                                            : create(caller, name, passes, sources, scales);
    };
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("FAIL create 'Cursor Glow' (layer=2): Failed to compile"));
    EXPECT_TRUE(host.log.contains("FAIL create multi-pass 'Bloom': Failed to compile"));
    EXPECT_TRUE(host.log.contains("Loaded 11 effects (11 builtin)"));
    host.stop(*plugin);

    // With `fx_last_error` gone as well, the log has to fall back on "unknown error".
    host.api.fx_create_effect = nullptr;
    host.api.fx_last_error = nullptr;
    EXPECT_FALSE(launch());
    EXPECT_TRUE(host.log.contains("FAIL create 'CRT' (layer=1): unknown error"));
    EXPECT_TRUE(host.log.contains("No effects compiled successfully"));
}

}  // namespace
}  // namespace tindral::test
