// A program that links this has its operator new replaced by one that counts.
#pragma once

#include <cstddef>

namespace tindral::bench {

/// How often this thread has allocated.
std::size_t allocation_count();

template <class Work>
std::size_t allocations_in(Work work) {
    const std::size_t before = allocation_count();
    work();
    return allocation_count() - before;
}

}  // namespace tindral::bench
