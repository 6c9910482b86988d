/*
 * Replaces the global operator new and delete with malloc and free, and counts requests per
 * thread, so that the difference of two counts measures the work between them.
 */
#include "bench/support/allocations.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocations = 0;

}  // namespace

std::size_t tindral::bench::allocation_count() {
    return allocations;
}

// The forms for arrays and without exceptions call these.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc may return null for zero bytes, but operator new may not, hence one byte.
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
