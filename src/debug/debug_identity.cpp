/*
 * Keeps a lock-guarded table from context pointers to labels and builds the texts that diagnostics
 * print for a context. Destroying a context only sets a flag and the entry stays, so later
 * messages can still name it. The label and state queries go through `find`, which copies the
 * entry out under the lock, so they build their text without holding it.
 */
#include "debug/debug_identity.hpp"

#include <algorithm>

#include "debug/gl_object_registry.hpp"
#include "debug/logger.hpp"
#include "sdk/text.hpp"

namespace tindral::debug {
namespace {

const char* mark(const DebugIdentity::ContextInfo& info) {
    return info.destroyed ? " [DESTROYED]" : "";
}

}  // namespace

DebugIdentity& DebugIdentity::instance() {
    static DebugIdentity identity;
    return identity;
}

void DebugIdentity::register_context(void* context, const char* label) {
    const std::lock_guard lock(mutex_);
    // Assigning a whole new entry also clears `destroyed`, which matters when a new context gets
    // the address of an old one. `label` must not be null, since it becomes a std::string.
    contexts_[context] = {label};
}

void DebugIdentity::destroy_context(void* context) {
    const std::lock_guard lock(mutex_);
    if (const auto known = contexts_.find(context); known != contexts_.end()) {
        known->second.destroyed = true;
        TINDRAL_LOG(Info, Ctx, "context destroyed: %s (%p)", known->second.label.c_str(), context);
    }
    // Counts in a copy of the registry's entries, even for a context that was never registered
    // here. `mutex_` is still held while the registry takes its own lock, so registry code must
    // not call into this class.
    const auto left = std::ranges::count_if(
        GlObjectRegistry::instance().snapshot(),
        [&](const GlObjectEntry& entry) { return entry.alive && entry.context == context; });
    if (left > 0) {
        TINDRAL_LOG(Warn, Ctx,
                    "context %p destroyed with %td alive GL objects still claiming ownership",
                    context, left);
    }
}

bool DebugIdentity::is_destroyed(void* context) const {
    const auto info = find(context);
    return info && info->destroyed;
}

std::string DebugIdentity::context_label(void* context) const {
    const std::string address = sdk::format("(%p)", context);
    const auto info = find(context);
    return info ? info->label + " " + address + mark(*info) : address;
}

std::string DebugIdentity::context_short_label(void* context) const {
    const auto info = find(context);
    return info ? info->label : "?";
}

std::string DebugIdentity::format_context(void* context) const {
    const std::string address = sdk::format("ctx=%p", context);
    const auto info = find(context);
    return info ? "window=" + info->label + " " + address + mark(*info) : address;
}

std::vector<std::pair<void*, DebugIdentity::ContextInfo>> DebugIdentity::all_contexts() const {
    const std::lock_guard lock(mutex_);
    return {contexts_.begin(), contexts_.end()};
}

std::optional<DebugIdentity::ContextInfo> DebugIdentity::find(void* context) const {
    const std::lock_guard lock(mutex_);
    const auto known = contexts_.find(context);
    return known != contexts_.end() ? std::optional(known->second) : std::nullopt;
}

}  // namespace tindral::debug
