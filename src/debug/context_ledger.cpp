/*
 * Keeps the latest context switches in a ring under one mutex and writes them to the log on
 * request. `total_` counts the switches since the last `set_capacity`; it gives both the slot for
 * the next entry and the number of entries that are valid. Logging is done from copies or
 * arguments after the lock is released.
 */
#include "debug/context_ledger.hpp"

#include <algorithm>

#include "debug/debug_harness_config.hpp"
#include "debug/debug_identity.hpp"
#include "debug/logger.hpp"

namespace tindral::debug {
namespace {

const char* base_name(const char* file) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    return file != nullptr ? file + (std::string_view(file).find_last_of("/\\") + 1) : "?";
}

void log_switch(void* from, void* to, const char* reason) {
    const DebugHarnessConfig& config = harness_config();
    if (config.gl_sentinel && config.gl_sentinel_log_context_switches && from != to) {
        const DebugIdentity& identity = DebugIdentity::instance();
        TINDRAL_LOG(Debug, Ctx, "context switch %s -> %s reason=\"%s\"",
                    identity.context_label(from).c_str(), identity.context_label(to).c_str(),
                    reason);
    }
}

}  // namespace

ContextLedger& ContextLedger::instance() {
    static ContextLedger ledger;
    return ledger;
}

void ContextLedger::set_capacity(std::size_t slots) {
    const std::lock_guard lock(mutex_);
    // The old entries stay in their slots, but with `total_` at 0 `recent` no longer reaches them.
    // The minimum also keeps the ring from being empty, which the modulo in `record` needs.
    ring_.resize(std::max(slots, kMinCapacity));
    total_ = 0;
}

void ContextLedger::record(void* from, void* to, const char* reason, const char* file, int line,
                           std::string_view note) {
    {
        const std::lock_guard lock(mutex_);
        // With 16 slots, the 18th switch has `total_` at 17 and overwrites slot 1, which held the
        // second.
        ring_[total_++ % ring_.size()] = {.time_ms = wall_clock_ms(),
                                          .frame = current_log_context().frame,
                                          .thread_hash = current_thread_hash(),
                                          .from_context = from,
                                          .to_context = to,
                                          .reason = reason,
                                          .file = file,
                                          .line = line,
                                          .note = std::string(note)};
    }
    // Called outside the block above, so the mutex is already free when the logger runs.
    log_switch(from, to, reason);
}

std::size_t ContextLedger::recent(std::span<ContextSwitchEntry> out) const {
    const std::lock_guard lock(mutex_);
    // Bounding by `total_` keeps `total_ - 1 - age` from wrapping below zero, and bounding by the
    // ring keeps an entry from being returned twice.
    const auto count = std::min<std::size_t>({out.size(), total_, ring_.size()});
    for (std::size_t age = 0; age < count; ++age) {
        out[age] = ring_[(total_ - 1 - age) % ring_.size()];
    }
    return count;
}

void ContextLedger::dump_recent(std::size_t count) const {
    std::vector<ContextSwitchEntry> entries(std::min(count, capacity()));
    // `capacity` and `recent` take the lock separately, so the ledger may change in between. The
    // second resize drops the slots that `recent` did not fill.
    entries.resize(recent(entries));
    TINDRAL_LOG(Info, Ctx,
                "=== Context ledger: last %zu switches (capacity=%zu) ===", entries.size(),
                capacity());
    for (std::size_t age = 0; age < entries.size(); ++age) {
        const ContextSwitchEntry& entry = entries[age];
        TINDRAL_LOG(Info, Ctx, "  [-%zu] frame=%d %p->%p reason=\"%s\" %s:%d", age, entry.frame,
                    entry.from_context, entry.to_context, entry.reason, base_name(entry.file),
                    entry.line);
    }
}

std::uint64_t ContextLedger::total_count() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

std::size_t ContextLedger::capacity() const {
    const std::lock_guard lock(mutex_);
    return ring_.size();
}

}  // namespace tindral::debug
