#pragma once

#include <atomic>

namespace tindral::plugin::castway {

/// Raised by whoever asked for some work, polled by the work, and never lowered again.
using CancelFlag = std::atomic<bool>;

/// Work without a flag cannot be cancelled.
inline bool is_cancelled(const CancelFlag* flag) {
    return flag != nullptr && flag->load();
}

}  // namespace tindral::plugin::castway
