// FFmpeg's own messages, in the host's log.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

#include "sdk/host.hpp"

namespace tindral::plugin {

/// Lets each line through at most once a second, and at most 20 lines a second in all, so that a
/// stream that makes FFmpeg complain for every packet cannot flood the log.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    bool admit(const std::string& line, Clock::time_point now);

private:
    std::unordered_map<std::string, Clock::time_point> last_seen_;
    Clock::time_point second_begun_;
    int lines_in_second_ = 0;
};

/// From now on FFmpeg's warnings and errors go to the host's log, on whatever thread they arise.
/// Call it before FFmpeg has any work, as FFmpeg's callback is not set atomically.
void route_ffmpeg_log(const sdk::Host& host);
/// Gives FFmpeg its own callback back, as it must have before the plugin is unloaded, and once
/// nothing of the plugin uses FFmpeg any more.
void unroute_ffmpeg_log();

}  // namespace tindral::plugin
