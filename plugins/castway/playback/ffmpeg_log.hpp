// FFmpeg's own messages, in the host's log.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

#include "sdk/host.hpp"

namespace tindral::plugin {

/// Lets a burst of lines through, then one a second, and each line at most once a second, so that
/// a stream that makes FFmpeg complain for every packet cannot flood the log. What it held back is
/// counted, for a summary at most once a minute.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kBurst = 10;

    bool admit(const std::string& line, Clock::time_point now);
    /// How many lines were held back since the last summary, once a minute has passed since it, or
    /// at once with `now` empty; 0 otherwise, and then it is kept for later.
    int take_summary(std::optional<Clock::time_point> now);

private:
    std::unordered_map<std::string, Clock::time_point> last_seen_;
    std::optional<Clock::time_point> refilled_;
    double allowance_ = kBurst;
    int held_back_ = 0;
    std::optional<Clock::time_point> summarised_;
};

/// From now on FFmpeg's warnings and errors go to the host's log, on whatever thread they arise.
/// Call it before FFmpeg has any work, as FFmpeg's callback is not set atomically.
void route_ffmpeg_log(const sdk::Host& host);
/// Gives FFmpeg its own callback back, as it must have before the plugin is unloaded, and once
/// nothing of the plugin uses FFmpeg any more.
void unroute_ffmpeg_log();

}  // namespace tindral::plugin
