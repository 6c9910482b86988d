#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

namespace tindral {

/// The row of a table that is indexed by an enumeration, or `fallback` for a value beyond its end.
template <class Row, std::size_t N, class Enum>
constexpr Row row_for(const std::array<Row, N>& table, Enum value,
                      std::type_identity_t<Row> fallback) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? table[index] : fallback;
}

}  // namespace tindral
