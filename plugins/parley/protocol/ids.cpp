/*
 * Draws ids uniformly from 1 up to the largest 64-bit value.
 */
#include "parley/protocol/ids.hpp"

#include <random>

namespace tindral::plugin::parley {

std::uint64_t random_id_value() {
    static std::random_device source;
    return std::uniform_int_distribution<std::uint64_t>(1)(source);
}

}  // namespace tindral::plugin::parley
