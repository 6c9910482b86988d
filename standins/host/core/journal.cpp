#include "host/core/journal.hpp"

#include <algorithm>
#include <cstdio>

#include "sdk/text.hpp"

namespace tindral::host {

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
    if (echo_) {
        std::fputs((entry.text() + '\n').c_str(), stderr);
    }
    const std::lock_guard lock(mutex_);
    if (entries_.size() == kCapacity) {
        entries_.pop_front();
    }
    entries_.push_back(std::move(entry));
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
