/*
 * Converts unsigned integers to and from bytes, most significant first, whatever the processor's
 * own order.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace tindral {

template <std::unsigned_integral T, class Byte>
T load_big_endian(const Byte* bytes) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // The bytes 0x01, 0x02 give 0x01, then 0x0102.
        value = static_cast<T>(value << 8U | static_cast<std::uint8_t>(bytes[i]));
    }
    return value;
}

template <std::unsigned_integral T, class Byte>
void store_big_endian(T value, Byte* bytes) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // For two bytes the shifts are 8, then 0.
        bytes[i] = static_cast<Byte>(value >> (8 * (sizeof(T) - 1 - i)));
    }
}

}  // namespace tindral
