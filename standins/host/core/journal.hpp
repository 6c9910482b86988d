#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tindral::host {

enum class Level { Info, Warn, Error, Debug };

/// "info", "warn", "error" or "debug".
const char* level_name(Level level);

/// A log line or a notice.
struct Entry {
    Level level = Level::Info;
    std::string source;  ///< a plugin's id, or a notice's title
    std::string message;
    std::chrono::duration<double> shown_for{};  ///< notices only

    /// "[level] source: message"
    std::string text() const;
};

/// The latest entries, in order. Any thread may use it.
class Journal {
public:
    static constexpr std::size_t kCapacity = 5000;

    /// With `echo`, each entry also goes to standard error. Debug entries are dropped unless
    /// `keep_debug`.
    explicit Journal(bool echo, bool keep_debug = false) : echo_(echo), keep_debug_(keep_debug) {}

    void add(Entry entry);

    /// The entries that a reader at `position` has not seen; moves it behind them.
    std::vector<Entry> read_from(std::uint64_t& position) const;
    std::vector<Entry> entries() const;

    bool contains(std::string_view text) const;

private:
    const bool echo_;
    const bool keep_debug_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::uint64_t total_ = 0;
};

}  // namespace tindral::host
