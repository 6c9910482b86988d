#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tindral::debug {

/// Gives OpenGL contexts names for diagnostics. One that was never registered prints as its
/// address alone. Any thread may call it.
class DebugIdentity {
public:
    struct ContextInfo {
        std::string label;
        bool destroyed = false;
    };

    static DebugIdentity& instance();

    /// Renames a known context, and takes it to be alive again.
    void register_context(void* context, const char* label);

    /// Marks it, and warns when the object registry still has living objects in it.
    void destroy_context(void* context);
    void unregister_context(void* context) { destroy_context(context); }

    bool is_destroyed(void* context) const;

    /// "main (0x1234)"
    std::string context_label(void* context) const;
    /// "main", or "?"
    std::string context_short_label(void* context) const;
    /// "window=main ctx=0x1234"
    std::string format_context(void* context) const;

    std::vector<std::pair<void*, ContextInfo>> all_contexts() const;

private:
    std::optional<ContextInfo> find(void* context) const;

    mutable std::mutex mutex_;  // taken before the registry's and the logger's
    std::unordered_map<void*, ContextInfo> contexts_;
};

}  // namespace tindral::debug
