// The table of operations, one file a family. Each entry only turns C arguments into a call on the
// core, or on one of its parts.
#pragma once

#include "host/core/host_core.hpp"
#include "sdk/text.hpp"

namespace tindral::host {

void add_service_operations(TindralHostApi& api);
void add_window_operations(TindralHostApi& api);
void add_widget_operations(TindralHostApi& api);
void add_sound_operations(TindralHostApi& api);
void add_effect_operations(TindralHostApi& api);

inline Plugin& caller(TindralHost* host) {
    return *static_cast<Plugin*>(host);
}

inline HostCore& core(TindralHost* host) {
    return *caller(host).core;
}

/// A C array, which is empty when the pointer is null or the count is not positive.
template <class T>
std::span<T> span_of(T* first, int count) {
    return first != nullptr && count > 0 ? std::span(first, count) : std::span<T>();
}

template <class T>
void put(T* out, T value) {
    if (out != nullptr) {
        *out = value;
    }
}

using sdk::or_empty;

}  // namespace tindral::host
