#include <numbers>

#include "glaze_fixture.hpp"
#include "sdk/text.hpp"

namespace tindral::test {
namespace {

struct Builtin {
    const char* name;
    int layer;
};

constexpr Builtin kBuiltins[] = {
    {"CRT", TINDRAL_LAYER_CONTENT},
    {"Scanlines", TINDRAL_LAYER_CONTENT},
    {"Film Grain", TINDRAL_LAYER_CONTENT},
    {"Pixelate", TINDRAL_LAYER_CONTENT},
    {"Chromatic Aberration", TINDRAL_LAYER_CONTENT},
    {"Glitch", TINDRAL_LAYER_CONTENT},
    {"Matrix Rain", TINDRAL_LAYER_CONTENT},
    {"Cursor Glow", TINDRAL_LAYER_CURSOR},
    {"Cursor Trail", TINDRAL_LAYER_CURSOR},
    {"Ambient Pulse", TINDRAL_LAYER_BACKGROUND},
    {"Vignette", TINDRAL_LAYER_COMPOSITE},
    {"Ghosting", TINDRAL_LAYER_COMPOSITE},
    {"Scrollbar Glow", TINDRAL_LAYER_SCROLLBAR},
    {"Scrollbar Pulse", TINDRAL_LAYER_SCROLLBAR},
    {"Scrollbar Rainbow", TINDRAL_LAYER_SCROLLBAR},
    {"Bloom", TINDRAL_LAYER_CONTENT},
    {"Background Blur", TINDRAL_LAYER_BACKGROUND},
};

int difference(Rgba a, Rgba b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

int visibly_changed_pixels(const Image& before, const Image& after) {
    int count = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            count += difference(pixel(before, x, y), pixel(after, x, y)) >= 8 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(Glaze, EveryBuiltInEffectVisiblyChangesItsLayerAtItsDefaults) {
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Loaded 17 effects (15 builtin)"));
    act("toggle");

    for (const Builtin& effect : kBuiltins) {
        // Some act only now and then, or on what moves, so the stripes move and time passes.
        int changed = 0;
        for (int frame = 0; frame < 100 && changed < 40; ++frame) {
            const Image stripes = picture([&](int x, int /*y*/) {
                return (x + 5 * frame) % 14 < 7 ? Rgba{200, 200, 200} : Rgba{0, 0, 0, 0};
            });
            changed = visibly_changed_pixels(stripes, apply(effect.layer, stripes, 0.25F * frame));
        }
        EXPECT_GE(changed, 40) << effect.name;

        const std::size_t following = (&effect - kBuiltins + 1) % std::size(kBuiltins);
        act("next");
        EXPECT_EQ(notice(), sdk::format("[info] Glaze: [%zu/17] %s", following + 1,
                                        kBuiltins[following].name));
    }
}

TEST_F(Glaze, BuiltInEffectsGiveTheColorsThatWereWorkedOutByHand) {
    struct Case {
        const char* name;
        int x;
        Rgba expected;
    };
    const Rgba plain{102, 204, 51, 204};
    const Case cases[] = {
        {"CRT", 24, {90, 176, 43, 204}},
        {"Scanlines", 24, {87, 173, 43, 204}},
        {"Pixelate", 24, plain},
        {"Cursor Glow", 24, {184, 255, 92, 204}},
        {"Ambient Pulse", 24, {115, 217, 64, 204}},
        {"Vignette", 24, plain},
        {"Vignette", 38, {86, 172, 43, 204}},
        {"Vignette", 47, {71, 143, 36, 204}},
        {"Scrollbar Glow", 24, {114, 255, 82, 255}},
        {"Scrollbar Pulse", 24, {121, 223, 70, 255}},
        {"Scrollbar Rainbow", 24, {209, 102, 214, 255}},
        {"Bloom", 24, {130, 255, 65, 204}},
        {"Background Blur", 24, {157, 240, 79, 240}},
    };
    ASSERT_TRUE(launch());
    act("toggle");
    const Image input = picture([&](int, int) { return plain; });
    for (const auto& [name, x, expected] : cases) {
        choose(name);
        const int layer =
            std::ranges::find(kBuiltins, std::string_view(name), &Builtin::name)->layer;
        const Rgba found = pixel(apply(layer, input, std::numbers::pi_v<float>), x, 23);
        EXPECT_LE(difference(found, expected), 2) << name << " gives " << found;
    }
}

}  // namespace
}  // namespace tindral::test
