#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindral::debug {

struct ContextSwitchEntry {
    std::int64_t time_ms = 0;
    std::int32_t frame = -1;
    std::uint64_t thread_hash = 0;
    void* from_context = nullptr;
    void* to_context = nullptr;
    const char* reason = "";
    const char* file = nullptr;
    std::int32_t line = 0;
    std::string note;
};

/// Remembers the latest switches of OpenGL context, to tell what led up to a release in the wrong
/// one. Any thread may call it.
class ContextLedger {
public:
    static constexpr std::size_t kMinCapacity = 16;

    static ContextLedger& instance();

    /// Forgets all that was recorded.
    void set_capacity(std::size_t slots);

    /// `reason` and `file` must outlive the ledger; `file` may be null.
    void record(void* from, void* to, const char* reason, const char* file, int line,
                std::string_view note = {});

    /// Fills `out` from its start, newest switch first, and returns how many there were.
    std::size_t recent(std::span<ContextSwitchEntry> out) const;
    void dump_recent(std::size_t count) const;

    std::uint64_t total_count() const;
    std::size_t capacity() const;

private:
    mutable std::mutex mutex_;  // never held while logging
    std::vector<ContextSwitchEntry> ring_ = std::vector<ContextSwitchEntry>(256);
    std::uint64_t total_ = 0;
};

}  // namespace tindral::debug
