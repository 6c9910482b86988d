#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace tindral::plugin::castway {

/// Filled by any thread, emptied in one go by the one that polls it.
template <class T>
class ConcurrentQueue {
public:
    void push(T value) {
        const std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }

    /// Replaces the content of `out` with all that was pushed since the last call, oldest first.
    void swap_out(std::vector<T>& out) {
        out.clear();
        const std::lock_guard lock(mutex_);
        items_.swap(out);
    }

private:
    std::mutex mutex_;
    std::vector<T> items_;
};

}  // namespace tindral::plugin::castway
