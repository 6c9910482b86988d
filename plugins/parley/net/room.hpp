// Who makes way in a bounded table. Anybody can fill one, so a newcomer is not turned away while
// the table holds somebody that may go, and no one address takes more than its share.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

struct Occupant {
    std::string_view address;
    Seconds since{};
};

struct Admission {
    bool admitted = true;
    std::optional<std::size_t> evicted;  ///< the index of the occupant that goes first
};

/// For a newcomer from `address`: when that address holds `share` occupants already, the oldest
/// of its own goes; else, when the table holds `capacity`, the oldest of all. An occupant that is
/// kept (trusted, or being decided on) never goes; without one that may, the newcomer is refused.
/// `is_kept` is asked about as few occupants as it takes, oldest first.
Admission admit(std::span<const Occupant> occupants, std::string_view address, std::size_t capacity,
                std::size_t share, const std::function<bool(std::size_t index)>& is_kept);

/// For a table in which no address may keep more than its fair part (the capacity over the
/// addresses present), such as handshakes under way: when it is full, a newcomer from an address
/// that holds its part ends the oldest of its own; any other ends the oldest of the addresses that
/// hold the most. So however many addresses a stranger has, a newcomer from another keeps its
/// place. An occupant that is kept never goes; without one that may, the newcomer is refused.
Admission admit_fairly(std::span<const Occupant> occupants, std::string_view address,
                       std::size_t capacity, const std::function<bool(std::size_t index)>& is_kept);

}  // namespace tindral::plugin::parley
