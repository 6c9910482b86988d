/*
 * Shapes messages into bounded, printable text and keeps the newest of them in a queue. An entry
 * is cut, and in a log escaped, before the lock is taken; under it the entry joins the queue, and
 * the oldest ones leave until both limits hold. Readers copy entries out under the same mutex and
 * use a running total as their position, which stays valid when old entries go.
 */
#include "host/core/journal.hpp"

#include <algorithm>
#include <cstdio>

#include "sdk/text.hpp"

namespace tindral::host {

namespace {

constexpr std::string_view kCutMark = " [cut]";

/// Marks that change how a terminal lays out the text around them.
bool is_direction_mark(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        // A byte that starts no whole sequence is one byte, so that what follows it is looked at.
        const auto [length, code] = sdk::next_utf8(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        if (lead < 0x20 || lead == 0x7F) {
            switch (lead) {
                case '\n': shown += "\\n"; break;
                case '\r': shown += "\\r"; break;
                case '\t': shown += "\\t"; break;
                default: shown += sdk::format("\\x%02x", lead);
            }
        } else if (code && ((*code >= 0x80 && *code <= 0x9F) || is_direction_mark(*code))) {
            shown += sdk::format("\\u%04x", static_cast<unsigned>(*code));
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return shown;
}

// The mark counts towards the limit: with 2000, at most 1994 bytes of the text stay. A text over
// the limit needs `longest` to be at least the mark's six bytes, or the unsigned subtraction
// wraps.
std::string cut(std::string text, std::size_t longest) {
    if (text.size() <= longest) {
        return text;
    }
    text.resize(sdk::cut_utf8(text, longest - kCutMark.size()).size());
    return text += kCutMark;
}

const char* level_name(Level level) {
    switch (level) {
        case Level::Warn: return "warn";
        case Level::Error: return "error";
        case Level::Debug: return "debug";
        default: return "info";
    }
}

std::string Entry::text() const {
    return sdk::format("[%s] %s: %s", level_name(level), source.c_str(), message.c_str());
}

void Journal::add(Entry entry) {
    if (entry.level == Level::Debug && !keep_debug_) {
        return;
    }
    const std::size_t longest = use_ == Use::Log ? kLongestLine : kLongestNotice;
    if (use_ == Use::Log) {
        // Cut before and after, because one control byte grows to four characters. The first cut
        // bounds the work, the second the result.
        entry.source = visible(cut(entry.source, longest));
        entry.message = visible(cut(entry.message, longest));
    }
    entry.source = cut(std::move(entry.source), longest);
    entry.message = cut(std::move(entry.message), longest);
    if (echo_) {
        std::fputs((entry.text() + '\n').c_str(), stderr);
    }
    const std::lock_guard lock(mutex_);
    // Counted before the move empties the strings, and after the cuts, so that the same sizes are
    // subtracted when the entry leaves.
    bytes_ += entry.source.size() + entry.message.size();
    entries_.push_back(std::move(entry));
    while (entries_.size() > kCapacity || bytes_ > kCapacityBytes) {
        bytes_ -= entries_.front().source.size() + entries_.front().message.size();
        entries_.pop_front();
    }
    ++total_;
}

// With 5010 entries added, 5000 held and a position of 5, it returns 5000; the five in between are
// gone. The position must not exceed the total.
std::vector<Entry> Journal::read_from(std::uint64_t& position) const {
    const std::lock_guard lock(mutex_);
    const auto unseen = std::min<std::uint64_t>(total_ - position, entries_.size());
    position = total_;
    return {entries_.end() - static_cast<std::ptrdiff_t>(unseen), entries_.end()};
}

std::vector<Entry> Journal::entries() const {
    std::uint64_t start = 0;
    return read_from(start);
}

bool Journal::contains(std::string_view text) const {
    const std::lock_guard lock(mutex_);
    return std::ranges::any_of(
        entries_, [&](const Entry& entry) { return entry.text().find(text) != std::string::npos; });
}

}  // namespace tindral::host
