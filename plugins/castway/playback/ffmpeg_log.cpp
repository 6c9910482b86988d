/*
 * Carries FFmpeg's warnings and errors to the host's log. take_message() runs on whichever thread
 * FFmpeg logs from and gathers the pieces of a line there; pass_on() then takes the lock and asks
 * the throttle whether the line may go out. The mutex guards both the host and the throttle, which
 * has no lock of its own. While no host is set, lines are dropped.
 */
#include "castway/playback/ffmpeg_log.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "base/av.hpp"

namespace tindral::plugin {
namespace {

constexpr std::chrono::seconds kRepeatPause{1};
constexpr std::chrono::minutes kSummaryPause{1};
/// Lines longer than this are cut; FFmpeg's own are far shorter.
constexpr std::size_t kLongestLine = 1024;

std::mutex g_mutex;
std::optional<sdk::Host> g_host;
LogThrottle g_throttle;

// Call it with the mutex held and a host set.
void report_held_back(int count) {
    if (count > 0) {
        g_host->log_warn("FFmpeg: " + std::to_string(count) + " more lines left out");
    }
}

void pass_on(int level, const std::string& line) {
    const std::lock_guard lock(g_mutex);
    if (!g_host) {
        return;
    }
    const auto now = LogThrottle::Clock::now();
    if (g_throttle.admit(line, now)) {
        if (level <= AV_LOG_ERROR) {
            g_host->log_error("FFmpeg: " + line);
        } else {
            g_host->log_warn("FFmpeg: " + line);
        }
    }
    // No timer asks for the summary, so it is looked for after each line, even one just held back.
    // If no more lines come, the count waits for unroute_ffmpeg_log().
    report_held_back(g_throttle.take_summary(now));
}

/// FFmpeg may write a line in several pieces. Each thread's pieces are gathered until its line
/// ends. The buffer needs no destructor, so that no thread that FFmpeg ends late ties the plugin.
void take_message(void* context, int level, const char* format, va_list arguments) {
    thread_local int print_prefix = 1;
    thread_local std::array<char, kLongestLine> pending;
    thread_local std::size_t pending_size = 0;
    if (level > AV_LOG_WARNING) {
        const std::size_t length = std::strlen(format);
        // A message that is skipped still decides whether the next one starts a new line and so
        // needs its prefix.
        print_prefix = length > 0 && format[length - 1] == '\n';
        return;
    }
    const std::size_t room = pending.size() - pending_size;
    const int written =
        av_log_format_line2(context, level, format, arguments, &pending[pending_size],
                            static_cast<int>(room), &print_prefix);
    // FFmpeg returns the length the whole text needed, not what fitted. With 24 bytes left and 100
    // needed, the size grows by 23 to 1023, the last byte being the terminator, and the full
    // buffer goes out as a line.
    pending_size += std::min(static_cast<std::size_t>(std::max(written, 0)), room - 1);
    if (!print_prefix && pending_size < pending.size() - 1) {
        return;
    }
    std::string line(pending.data(), pending_size);
    pending_size = 0;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (!line.empty()) {
        pass_on(level, line);
    }
}

}  // namespace

bool LogThrottle::admit(const std::string& line, Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - refilled_.value_or(now)).count();
    // With the allowance at 0, a pause of 2.5 s lets two different lines through and leaves 0.5
    // towards the next.
    allowance_ = std::min(allowance_ + std::max(seconds, 0.0), double{kBurst});
    refilled_ = now;
    summarised_ = summarised_.value_or(now);
    // What remains was let through less than a second ago. A line held back does not renew its
    // time, so one that repeats without end still gets through about once a second.
    std::erase_if(last_seen_, [&](const auto& seen) { return now - seen.second >= kRepeatPause; });
    if (allowance_ < 1 || last_seen_.contains(line)) {
        ++held_back_;
        return false;
    }
    allowance_ -= 1;
    last_seen_.insert_or_assign(line, now);
    return true;
}

int LogThrottle::take_summary(std::optional<Clock::time_point> now) {
    if (held_back_ == 0 || (now && now < summarised_.value_or(*now) + kSummaryPause)) {
        return 0;
    }
    // An empty time makes the next line admitted or held back start a new minute.
    summarised_ = now;
    return std::exchange(held_back_, 0);
}

void route_ffmpeg_log(const sdk::Host& host) {
    {
        const std::lock_guard lock(g_mutex);
        g_host = host;
        g_throttle = {};
    }
    av_log_set_callback(take_message);
}

void unroute_ffmpeg_log() {
    av_log_set_callback(av_log_default_callback);
    // A message under way finishes before the host goes.
    const std::lock_guard lock(g_mutex);
    if (g_host) {
        report_held_back(g_throttle.take_summary(std::nullopt));
    }
    // A message still waiting for the lock finds no host in pass_on() and is dropped.
    g_host.reset();
}

}  // namespace tindral::plugin
