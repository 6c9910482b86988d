#include <gmock/gmock.h>

#include "base/files.hpp"
#include "e2e/together/full_house.hpp"
#include "support/gl_context.hpp"

namespace tindral::test {
namespace {

/// How many pixels of each plugin's colour the window shows.
struct Colors {
    int video = 0;
    int effect = 0;
    int low_tone = 0;
    int high_tone = 0;
};

Colors count_colors(const Image& window) {
    // Between the bars of the two tones, whichever panel sets the spectrum's width.
    constexpr int kMiddleOfSpectrum = 250;
    Colors count;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const auto [r, g, b, a] = pixel(window, x, y);
            count.video += r > 240 && g < 16 && b < 16 ? 1 : 0;
            count.effect += r == 255 && g == 0 && b == 255 ? 1 : 0;
            (x < kMiddleOfSpectrum ? count.low_tone : count.high_tone) +=
                g > 150 && r < 30 && b < 30 ? 1 : 0;
        }
    }
    return count;
}

TEST(Together, AllFivePluginsWorkAtOnce) {
    FullHouse house(/*clip_seconds=*/150);
    HostProcess& ann = house.ann();
    Colors colors;
    const auto comes_to_look = [&](const std::function<bool()>& right) {
        return testing::AssertionResult(wait_until([&] {
                   colors = count_colors(ann.screenshot());
                   return right();
               }))
               << "video " << colors.video << ", effect " << colors.effect << ", tones "
               << colors.low_tone << " and " << colors.high_tone;
    };

    // The player's tab is in front at a first start; the chat has taken its place since.
    ASSERT_TRUE(ann.run({"click", "Play/Pause"}));
    house.play_clip();
    ASSERT_TRUE(ann.run({"action", "glaze.prev"}));
    ASSERT_TRUE(ann.run({"key", "Ctrl+Shift+F"}));
    ASSERT_TRUE(comes_to_look([&] {
        return colors.video > 10'000 && colors.effect > 10'000 && colors.low_tone > 300 &&
               colors.high_tone > 300;
    }));
    const Colors unfiltered = colors;

    const std::string content(1 << 20, 'x');
    house.send_file("notes.txt", content);
    ASSERT_TRUE(ann.run({"select", "Low-pass"}));
    EXPECT_TRUE(comes_to_look([&] {
        return colors.high_tone < unfiltered.high_tone / 2 &&
               colors.low_tone > unfiltered.low_tone * 3 / 4;
    }));
    EXPECT_TRUE(ann.wait_for("Received: notes.txt"));
    EXPECT_TRUE(read_file(user_config_dir().value() / "downloads/notes.txt") == content);
    EXPECT_TRUE(ann.shows("Playing"));
}

TEST(Together, AFirstStartOpensTheChatAndThePlayerAndALaterOneWhatWasLeftOpen) {
    const auto titles = [](HostProcess& host) {
        std::vector<std::string> found;
        const Json dump = host.dump();
        for (const Json& panel : dump["panels"]) {
            found.push_back(panel["title"]);
        }
        return found;
    };
    {
        HostProcess first({});
        EXPECT_THAT(titles(first), testing::ElementsAre("Castway", "Parley", "Timbre", "Aurora"));
        ASSERT_TRUE(first.run({"close", "Castway"}));
    }
    HostProcess second({});
    EXPECT_THAT(titles(second), testing::ElementsAre("Parley", "Timbre", "Aurora"));
}

}  // namespace
}  // namespace tindral::test
