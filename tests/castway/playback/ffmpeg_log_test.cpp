/*
 * Checks the throttle by itself with invented times, so that an hour of log lines takes no
 * waiting, and then the whole way from av_log to the host's log. The throttle admits or holds back
 * each line and counts those held back until a summary takes the count.
 */
#include "castway/playback/ffmpeg_log.hpp"

#include <gmock/gmock.h>

#include <thread>

#include "base/av.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin {
namespace {

using namespace std::chrono_literals;

TEST(FfmpegLog, EachLineComesAtMostOnceASecondAndAfterABurstOneLineASecond) {
    LogThrottle throttle;
    const LogThrottle::Clock::time_point start;
    EXPECT_TRUE(throttle.admit("Skip", start + 10s));
    EXPECT_FALSE(throttle.admit("Skip", start + 10s + 999ms));
    EXPECT_TRUE(throttle.admit("other", start + 10s + 999ms));
    EXPECT_TRUE(throttle.admit("Skip", start + 11s));
    // Without a time the count is handed over at once. It is 1, for the "Skip" at 10.999 s; the
    // one at 11 s is a full second after the last admitted.
    EXPECT_EQ(throttle.take_summary(std::nullopt), 1);

    // A damaged stream: 20 different lines a second for an hour.
    int admitted = 0;
    int summaries = 0;
    int held_back = 0;
    // Each line differs from the others, so only the limit on the total can hold any back.
    for (int line = 0; line < 20 * 3600; ++line) {
        const auto now = start + 20s + line * 50ms;
        admitted += throttle.admit(std::to_string(line), now) ? 1 : 0;
        if (const int count = throttle.take_summary(now); count > 0) {
            ++summaries;
            held_back += count;
        }
    }
    EXPECT_NEAR(admitted, LogThrottle::kBurst + 3600, 2);
    EXPECT_NEAR(summaries, 60, 1);
    // Collects what was held back since the last summary; without it the sum below would fall
    // short.
    held_back += throttle.take_summary(std::nullopt);
    EXPECT_EQ(admitted + held_back, 20 * 3600) << "every line held back is counted";

    // After a quiet while, a burst is let through again.
    for (int line = 0; line < LogThrottle::kBurst; ++line) {
        EXPECT_TRUE(throttle.admit("late " + std::to_string(line), start + 2h));
    }
    EXPECT_FALSE(throttle.admit("one too many", start + 2h));
}

TEST(FfmpegLog, WarningsAndErrorsReachTheHostUntilItIsUndone) {
    test::TestHost host;
    const auto lines = [&] {
        std::vector<std::pair<host::Level, std::string>> seen;
        for (const host::Entry& entry : host.log.entries()) {
            if (entry.message.starts_with("FFmpeg: ")) {
                seen.emplace_back(entry.level, entry.message.substr(8));
            }
        }
        return seen;
    };
    route_ffmpeg_log(host.client("castway"));
    std::jthread([] {
        for (int i = 0; i < 3; ++i) {
            av_log(nullptr, AV_LOG_WARNING, "Skip ('%s')\n", "#EXT-X-VERSION:3");
        }
        av_log(nullptr, AV_LOG_INFO, "chatter\n");
        // A line may come in pieces: it is complete at its newline, and the verbose piece in
        // between neither ends it nor gets into it.
        av_log(nullptr, AV_LOG_ERROR, "moov atom ");
        av_log(nullptr, AV_LOG_VERBOSE, "in between ");
        av_log(nullptr, AV_LOG_ERROR, "not found\n");
    }).join();
    unroute_ffmpeg_log();
    av_log(nullptr, AV_LOG_ERROR, "after\n");
    using host::Level;
    // Of three equal warnings one passes and two are counted; "chatter" is below a warning and is
    // not counted.
    EXPECT_THAT(lines(),
                testing::ElementsAre(testing::Pair(Level::Warn, "Skip ('#EXT-X-VERSION:3')"),
                                     testing::Pair(Level::Error, "moov atom not found"),
                                     testing::Pair(Level::Warn, "2 more lines left out")));
}

}  // namespace
}  // namespace tindral::plugin
