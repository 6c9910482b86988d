#pragma once

#include <memory>

namespace tindral {

template <auto Free>
struct CDeleter {
    template <class T>
    void operator()(T* object) const {
        if constexpr (requires { Free(object); }) {
            Free(object);
        } else {
            Free(&object);
        }
    }
};

/// Owns an object of a C library: `CPtr<sqlite3, sqlite3_close>`. The free function takes the
/// pointer or, as most of FFmpeg's do, its address.
template <class T, auto Free>
using CPtr = std::unique_ptr<T, CDeleter<Free>>;

}  // namespace tindral
