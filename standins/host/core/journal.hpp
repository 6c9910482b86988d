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

/// The text with control characters, C1 controls and direction marks written out as `\n`, `\x1b`,
/// `\u202e` and the like, so that it stays one line and cannot steer a terminal.
std::string visible(std::string_view text);
/// The text, cut to at most `longest` bytes with a mark at the end, and not inside a character.
std::string cut(std::string text, std::size_t longest);

/// The latest entries, in order. Any thread may use it.
class Journal {
public:
    static constexpr std::size_t kCapacity = 5000;
    static constexpr std::size_t kCapacityBytes = std::size_t{8} << 20;
    static constexpr std::size_t kLongestLine = 16384;
    /// What a notice's plate can show.
    static constexpr std::size_t kLongestNotice = 2000;

    /// A log's lines are made visible; a notice's text, which only the window shows, keeps its
    /// line breaks.
    enum class Use { Log, Notices };

    /// With `echo`, each entry also goes to standard error. Debug entries are dropped unless
    /// `keep_debug`. Each entry is cut to its longest, and the oldest go when there are more than
    /// `kCapacity` or they hold more than `kCapacityBytes`.
    explicit Journal(bool echo, bool keep_debug = false, Use use = Use::Log)
        : echo_(echo), keep_debug_(keep_debug), use_(use) {}

    void add(Entry entry);

    /// The entries that a reader at `position` has not seen; moves it behind them.
    std::vector<Entry> read_from(std::uint64_t& position) const;
    std::vector<Entry> entries() const;

    bool contains(std::string_view text) const;

private:
    const bool echo_;
    const bool keep_debug_;
    const Use use_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace tindral::host
