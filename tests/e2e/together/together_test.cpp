/*
 * Judges the running window by its pixels: a screenshot is reduced to colour counts and bar
 * heights, and a test waits until these meet its condition. The first test runs all plugins
 * together while a file arrives and an effect changes the sound. The second compares the panels of
 * two starts that follow each other.
 */
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "e2e/together/full_house.hpp"
#include "support/gl_context.hpp"

namespace tindral::test {
namespace {

/// What the window shows in each plugin's colour.
struct Sight {
    int video_pixels = 0;
    int effect_pixels = 0;
    // How far above the window's lower edge each tone's bar ends; 0 without one.
    int low_bar = 0;
    int high_bar = 0;
};

Sight look_at(const Image& window) {
    // Between the bars of the two tones, whichever panel sets the spectrum's width.
    constexpr int kMiddleOfSpectrum = 250;
    Sight sight;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const auto [r, g, b, a] = pixel(window, x, y);
            sight.video_pixels += r > 240 && g < 16 && b < 16 ? 1 : 0;
            sight.effect_pixels += r == 255 && g == 0 && b == 255 ? 1 : 0;
            if (g > 150 && r < 30 && b < 30) {
                int& bar = x < kMiddleOfSpectrum ? sight.low_bar : sight.high_bar;
                // Rows count from the top, so the highest green pixel gives the largest value: in
                // a window of 600 rows, a bar whose top is at row 480 measures 120.
                bar = std::max(bar, window.height - y);
            }
        }
    }
    return sight;
}

// The condition is a plain function pointer, so only lambdas without captures fit.
testing::AssertionResult comes_to_look(HostProcess& host, bool (*right)(const Sight& sight)) {
    Sight sight;
    // The assignment keeps the last sight, so that a failure can report what was seen when time
    // ran out.
    const bool seen = wait_until([&] { return right(sight = look_at(host.screenshot())); });
    return testing::AssertionResult(seen)
           << "video " << sight.video_pixels << ", effect " << sight.effect_pixels << ", bars "
           << sight.low_bar << " and " << sight.high_bar;
}

TEST(Together, AllFivePluginsWorkAtOnce) {
    // The gap between the limits keeps a bar in transition from passing: one of 100 is neither
    // tall nor short.
    constexpr int kTall = 115;
    constexpr int kShort = 90;
    FullHouse house(/*clip_seconds=*/150);
    HostProcess& ann = house.ann();

    // Brings the player's tab to the front.
    ASSERT_TRUE(ann.run({"click", "Play/Pause"}));
    house.play_clip();
    ASSERT_TRUE(ann.run({"action", "glaze.prev"}));
    ASSERT_TRUE(ann.run({"key", "Ctrl+Shift+F"}));
    ASSERT_TRUE(comes_to_look(ann, [](const Sight& sight) {
        return sight.video_pixels > 10'000 && sight.effect_pixels > 10'000 &&
               sight.low_bar > kTall && sight.high_bar > kTall;
    }));

    const std::string content(1 << 20, 'x');
    house.send_file("notes.txt", content);
    // The low-pass filter has to bring down the high tone's bar alone; the low one must stay tall.
    ASSERT_TRUE(ann.run({"select", "Low-pass"}));
    EXPECT_TRUE(comes_to_look(ann, [](const Sight& sight) {
        return sight.effect_pixels > 10'000 && sight.low_bar > kTall && sight.high_bar < kShort;
    }));
    EXPECT_TRUE(ann.wait_for("Received: notes.txt"));
    // EXPECT_TRUE on the comparison keeps a megabyte of text out of a failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(read_file(user_config_dir().value() / "downloads/notes.txt") == content);
    EXPECT_TRUE(ann.shows("Playing"));
}

TEST(Together, AFirstStartOpensTheChatAndThePlayerAndALaterOneWhatWasLeftOpen) {
    const auto titles = [](HostProcess& host) {
        std::vector<std::string> found;
        const Json dump = host.dump();
        for (const Json& panel : array_member(dump, "panels")) {
            found.push_back(member_or(panel, "title", ""));
        }
        return found;
    };
    {
        // The block ends the first host before the second starts, so the second can only know of
        // the closed panel from what was stored.
        HostProcess first({});
        EXPECT_THAT(titles(first), testing::ElementsAre("Castway", "Parley", "Timbre", "Aurora"));
        ASSERT_TRUE(first.run({"close", "Castway"}));
    }
    HostProcess second({});
    EXPECT_THAT(titles(second), testing::ElementsAre("Parley", "Timbre", "Aurora"));
}

}  // namespace
}  // namespace tindral::test
