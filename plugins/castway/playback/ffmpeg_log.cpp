#include "castway/playback/ffmpeg_log.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>

#include "base/av.hpp"

namespace tindral::plugin {
namespace {

constexpr std::chrono::seconds kRepeatPause{1};
constexpr int kLinesPerSecond = 20;
/// Lines longer than this are cut; FFmpeg's own are far shorter.
constexpr std::size_t kLongestLine = 1024;

std::mutex g_mutex;
std::optional<sdk::Host> g_host;
LogThrottle g_throttle;

void pass_on(int level, const std::string& line) {
    const std::lock_guard lock(g_mutex);
    if (!g_host || !g_throttle.admit(line, LogThrottle::Clock::now())) {
        return;
    }
    if (level <= AV_LOG_ERROR) {
        g_host->log_error("FFmpeg: " + line);
    } else {
        g_host->log_warn("FFmpeg: " + line);
    }
}

/// FFmpeg may write a line in several pieces. Each thread's pieces are gathered until its line
/// ends. The buffer needs no destructor, so that no thread that FFmpeg ends late ties the plugin.
void take_message(void* context, int level, const char* format, va_list arguments) {
    thread_local int print_prefix = 1;
    thread_local std::array<char, kLongestLine> pending;
    thread_local std::size_t pending_size = 0;
    if (level > AV_LOG_WARNING) {
        const std::size_t length = std::strlen(format);
        print_prefix = length > 0 && format[length - 1] == '\n';
        return;
    }
    const std::size_t room = pending.size() - pending_size;
    const int written =
        av_log_format_line2(context, level, format, arguments, &pending[pending_size],
                            static_cast<int>(room), &print_prefix);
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
    if (now - second_begun_ >= std::chrono::seconds(1)) {
        second_begun_ = now;
        lines_in_second_ = 0;
        std::erase_if(last_seen_,
                      [&](const auto& seen) { return now - seen.second >= kRepeatPause; });
    }
    const auto seen = last_seen_.find(line);
    if (lines_in_second_ >= kLinesPerSecond ||
        (seen != last_seen_.end() && now - seen->second < kRepeatPause)) {
        return false;
    }
    ++lines_in_second_;
    last_seen_.insert_or_assign(line, now);
    return true;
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
    g_host.reset();
}

}  // namespace tindral::plugin
