#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tindral::security {

template <std::size_t N>
using Bytes = std::array<std::uint8_t, N>;

/// Zeroes a range in a way that the compiler cannot remove.
void secure_wipe(void* bytes, std::size_t count);

/// Bytes that must not linger: they cannot be copied, and are wiped when moved from or destroyed.
template <std::size_t N>
class Secret {
public:
    Secret() = default;
    Secret(Secret&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            bytes_ = other.bytes_;
            other.wipe();
        }
        return *this;
    }
    ~Secret() { wipe(); }

    Bytes<N>& bytes() { return bytes_; }
    const Bytes<N>& bytes() const { return bytes_; }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

    void wipe() { secure_wipe(bytes_.data(), N); }

private:
    Bytes<N> bytes_{};
};

}  // namespace tindral::security
