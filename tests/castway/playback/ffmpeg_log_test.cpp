#include "castway/playback/ffmpeg_log.hpp"

#include <gmock/gmock.h>

#include <thread>

#include "base/av.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin {
namespace {

using namespace std::chrono_literals;

TEST(FfmpegLog, EachLineComesAtMostOnceASecondAndFewLinesInAll) {
    LogThrottle throttle;
    const LogThrottle::Clock::time_point start;
    EXPECT_TRUE(throttle.admit("Skip", start + 10s));
    EXPECT_FALSE(throttle.admit("Skip", start + 10s + 999ms));
    EXPECT_TRUE(throttle.admit("other", start + 10s + 999ms));
    EXPECT_TRUE(throttle.admit("Skip", start + 11s));

    int admitted = 0;
    for (int line = 0; line < 100; ++line) {
        admitted += throttle.admit(std::to_string(line), start + 20s) ? 1 : 0;
    }
    EXPECT_EQ(admitted, 20);
    EXPECT_TRUE(throttle.admit("new", start + 21s));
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
        av_log(nullptr, AV_LOG_ERROR, "moov atom ");
        av_log(nullptr, AV_LOG_VERBOSE, "in between ");
        av_log(nullptr, AV_LOG_ERROR, "not found\n");
    }).join();
    unroute_ffmpeg_log();
    av_log(nullptr, AV_LOG_ERROR, "after\n");
    using host::Level;
    EXPECT_THAT(lines(),
                testing::ElementsAre(testing::Pair(Level::Warn, "Skip ('#EXT-X-VERSION:3')"),
                                     testing::Pair(Level::Error, "moov atom not found")));
}

}  // namespace
}  // namespace tindral::plugin
