#include "host/core/journal.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "sdk/text.hpp"

namespace tindral::host {

namespace {

constexpr std::string_view kCutMark = " [cut]";

/// How many bytes the UTF-8 sequence that starts with `lead` claims; 1 for a stray byte.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

/// Marks that change how a terminal lays out the text around them.
bool is_direction_mark(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

/// The code point of a whole sequence, or nothing for a stray or short one.
std::optional<char32_t> decoded(std::string_view sequence) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(sequence[at]); };
    char32_t code = 0;
    switch (sequence.size()) {
        case 2: code = byte(0) & 0x1FU; break;
        case 3: code = byte(0) & 0x0FU; break;
        case 4: code = byte(0) & 0x07U; break;
        default: return std::nullopt;
    }
    for (std::size_t at = 1; at < sequence.size(); ++at) {
        if ((byte(at) & 0xC0U) != 0x80) {
            return std::nullopt;
        }
        code = code << 6U | (byte(at) & 0x3FU);
    }
    return code;
}

}  // namespace

std::string visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20 || lead == 0x7F) {
            switch (lead) {
                case '\n': shown += "\\n"; break;
                case '\r': shown += "\\r"; break;
                case '\t': shown += "\\t"; break;
                default: shown += sdk::format("\\x%02x", lead);
            }
            ++at;
            continue;
        }
        const std::size_t length = std::min(sequence_length(lead), text.size() - at);
        const std::string_view sequence = text.substr(at, length);
        const std::optional<char32_t> code = decoded(sequence);
        if (code && ((*code >= 0x80 && *code <= 0x9F) || is_direction_mark(*code))) {
            shown += sdk::format("\\u%04x", static_cast<unsigned>(*code));
        } else {
            shown += sequence;
        }
        at += length;
    }
    return shown;
}

std::string cut(std::string text, std::size_t longest) {
    if (text.size() <= longest) {
        return text;
    }
    std::size_t end = longest - kCutMark.size();
    // Not inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80) {
        --end;
    }
    text.resize(end);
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
        entry.source = visible(cut(entry.source, longest));
        entry.message = visible(cut(entry.message, longest));
    }
    entry.source = cut(std::move(entry.source), longest);
    entry.message = cut(std::move(entry.message), longest);
    if (echo_) {
        std::fputs((entry.text() + '\n').c_str(), stderr);
    }
    const std::lock_guard lock(mutex_);
    bytes_ += entry.source.size() + entry.message.size();
    entries_.push_back(std::move(entry));
    while (entries_.size() > kCapacity || bytes_ > kCapacityBytes) {
        bytes_ -= entries_.front().source.size() + entries_.front().message.size();
        entries_.pop_front();
    }
    ++total_;
}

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
