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
    EXPECT_TRUE(host.log.contains("Loaded 17 effects (17 builtin)"));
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

// A uniform picture leaves a blur as it is, so these take pictures with edges and lines, and
// frames that follow one another.
TEST_F(Glaze, BuiltInEffectsGiveTheColorsWorkedOutByHandForEdgesLinesAndFrames) {
    struct Frame {
        const char* name;
        std::vector<Image> inputs;  ///< one a frame; the last frame's output is looked at
        int x;
        int y;
        Rgba expected;
    };
    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    const Rgba clear{0, 0, 0, 0};
    const Rgba left{200, 40, 120, 255};
    const Rgba right{20, 220, 60, 255};
    // Above, a white bar four pixels wide; below, a grey line one pixel wide whose luminance
    // lies below the bloom's threshold once it is averaged with a neighbour.
    const Image bar_and_line = picture([&](int x, int y) {
        if (y < kSize / 2) {
            return x >= 20 && x < 24 ? white : clear;
        }
        return x == 33 ? Rgba{204, 204, 204, 255} : clear;
    });
    const Image halves = picture([&](int x, int) { return x < kSize / 2 ? left : right; });
    const Image all_white = picture([&](int, int) { return white; });
    const Image all_black = picture([&](int, int) { return black; });
    const Image all_clear = picture([&](int, int) { return clear; });
    const Frame cases[] = {
        // Half-size passes spread the blur over twice as many pixels as full-size ones.
        {"Background Blur", {bar_and_line}, 16, 8, {27, 27, 27, 27}},
        {"Background Blur", {bar_and_line}, 24, 8, {87, 87, 87, 87}},
        {"Background Blur", {bar_and_line}, 28, 8, {17, 17, 17, 17}},
        {"Background Blur", {bar_and_line}, 31, 40, {28, 28, 28, 36}},
        {"Background Blur", {bar_and_line}, 33, 40, {118, 118, 118, 148}},
        {"Background Blur", {bar_and_line}, 37, 40, {7, 7, 7, 10}},
        {"Bloom", {bar_and_line}, 14, 8, {4, 4, 4, 0}},
        {"Bloom", {bar_and_line}, 18, 8, {21, 21, 21, 0}},
        {"Bloom", {bar_and_line}, 24, 8, {41, 41, 41, 0}},
        {"Bloom", {bar_and_line}, 28, 8, {7, 7, 7, 0}},
        {"Bloom", {bar_and_line}, 32, 40, clear},
        {"Bloom", {bar_and_line}, 33, 40, {204, 204, 204, 255}},
        // Red comes from two pixels to the right, blue from two to the left.
        {"Chromatic Aberration", {halves}, 21, 0, left},
        {"Chromatic Aberration", {halves}, 22, 0, {20, 40, 120, 255}},
        {"Chromatic Aberration", {halves}, 25, 0, {20, 220, 120, 255}},
        {"Chromatic Aberration", {halves}, 26, 0, right},
        // What the last frame showed: 0.7 of it, damped by 0.8, untinted.
        {"Ghosting", {all_white, all_black}, 24, 24, {143, 143, 143, 255}},
        // A cursor that has gone leaves 0.7 of itself, reddened, at 0.42 opacity.
        {"Cursor Trail", {all_white, all_clear}, 24, 24, {195, 179, 168, 107}},
    };
    ASSERT_TRUE(launch());
    act("toggle");
    for (const Frame& frame : cases) {
        choose(frame.name);
        const int layer =
            std::ranges::find(kBuiltins, std::string_view(frame.name), &Builtin::name)->layer;
        Image output;
        for (const Image& input : frame.inputs) {
            output = apply(layer, input, 1);
        }
        const Rgba found = pixel(output, frame.x, frame.y);
        EXPECT_LE(difference(found, frame.expected), 2)
            << frame.name << " at " << frame.x << ", " << frame.y << " gives " << found;
    }
}

// What chance decides differs from frame to frame, but its strength and its grain do not.
TEST_F(Glaze, RandomEffectsKeepTheStrengthAndTheGrainOfTheirDefaults) {
    const Rgba plain{102, 204, 51, 204};
    const Image input = picture([&](int, int) { return plain; });
    ASSERT_TRUE(launch());
    act("toggle");

    // Noise in -0.5 to 0.5 of 0.08, the same on every channel.
    choose("Film Grain");
    int strongest = 0;
    const Image grained = apply(TINDRAL_LAYER_CONTENT, input, 1);
    for (int i = 0; i < kSize * kSize; ++i) {
        const Rgba found = pixel(grained, i % kSize, i / kSize);
        strongest = std::max(strongest, std::abs(found.r - plain.r));
        EXPECT_LE(std::abs((found.g - plain.g) - (found.r - plain.r)), 1) << found;
    }
    EXPECT_GE(strongest, 9);
    EXPECT_LE(strongest, 11);

    // Rain over nothing is at most 0.2 opaque, and its head is at its brightest.
    choose("Matrix Rain");
    const Image nothing = picture([](int, int) { return Rgba{0, 0, 0, 0}; });
    int most_opaque = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const Image rain = apply(TINDRAL_LAYER_CONTENT, nothing, 0.05F * frame);
        for (int i = 0; i < kSize * kSize; ++i) {
            most_opaque = std::max<int>(most_opaque, pixel(rain, i % kSize, i / kSize).a);
        }
    }
    EXPECT_GE(most_opaque, 48);
    EXPECT_LE(most_opaque, 53);

    // A glitching frame turns 0.15 of the way to the negative in strips of ten rows; whether a
    // frame glitches is decided eight times a second, for about one decision in eleven.
    choose("Glitch");
    const Rgba turned{110, 181, 74, 204};
    const auto turned_rows = [&](float time) {
        const Image output = apply(TINDRAL_LAYER_CONTENT, input, time);
        std::vector<int> rows;
        for (int y = 0; y < kSize; ++y) {
            const Rgba found = pixel(output, kSize / 2, y);
            if (difference(found, turned) <= 2) {
                rows.push_back(y);
            } else {
                EXPECT_LE(difference(found, plain), 2) << "row " << y << " gives " << found;
            }
        }
        return rows;
    };
    int glitches = 0;
    int changes_within_a_pair = 0;
    std::vector<int> last;
    for (int decision = 0; decision < 400; ++decision) {
        const std::vector<int> rows = turned_rows((decision + 0.25F) / 8);
        EXPECT_EQ(turned_rows((decision + 0.75F) / 8), rows) << "decision " << decision;
        for (const int row : rows) {
            EXPECT_TRUE(std::ranges::binary_search(rows, row / 10 * 10)) << row;
            EXPECT_TRUE(std::ranges::binary_search(rows, std::min(row / 10 * 10 + 9, kSize - 1)))
                << row;
        }
        glitches += rows.empty() ? 0 : 1;
        changes_within_a_pair += decision % 2 == 1 && rows != last ? 1 : 0;
        last = rows;
    }
    EXPECT_GE(glitches, 12);
    EXPECT_LE(glitches, 60);
    EXPECT_GT(changes_within_a_pair, 0) << "decisions come eight times a second, not four";
}

}  // namespace
}  // namespace tindral::test
