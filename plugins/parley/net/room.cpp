/*
 * Decides whether a newcomer gets a place and which occupant makes way. The entry points choose
 * whose occupants are in question, then share one search by age. Nothing is removed here: the
 * caller gets an index into its own span.
 */
#include "parley/net/room.hpp"

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace tindral::plugin::parley {
namespace {

Admission oldest_that_may_go(std::span<const Occupant> occupants,
                             std::optional<std::string_view> only_from,
                             const std::function<bool(std::size_t)>& is_kept) {
    std::vector<std::size_t> by_age(occupants.size());
    std::iota(by_age.begin(), by_age.end(), 0);
    // Sorts indices, so the result fits the caller's order; on equal times the lower index goes
    // first.
    std::ranges::stable_sort(by_age, {}, [&](std::size_t index) { return occupants[index].since; });
    for (const std::size_t index : by_age) {
        if ((!only_from || occupants[index].address == *only_from) && !is_kept(index)) {
            return {.evicted = index};
        }
    }
    return {.admitted = false};
}

}  // namespace

Admission admit(std::span<const Occupant> occupants, std::string_view address, std::size_t capacity,
                std::size_t share, const std::function<bool(std::size_t index)>& is_kept) {
    // Tested before capacity, so an address at its share replaces its own occupant even while the
    // table has room.
    if (static_cast<std::size_t>(std::ranges::count(occupants, address, &Occupant::address)) >=
        share) {
        return oldest_that_may_go(occupants, address, is_kept);
    }
    if (occupants.size() >= capacity) {
        return oldest_that_may_go(occupants, std::nullopt, is_kept);
    }
    return {};
}

Admission admit_fairly(std::span<const Occupant> occupants, std::string_view address,
                       std::size_t capacity,
                       const std::function<bool(std::size_t index)>& is_kept) {
    if (occupants.size() < capacity) {
        return {};
    }
    // The newcomer's address counts even with no occupant, so the divisor below is at least 1.
    std::map<std::string_view, std::size_t> held{{address, 0}};
    for (const Occupant& occupant : occupants) {
        ++held[occupant.address];
    }
    // Capacity 8 with A at 6, B at 2 and newcomer C gives 8 / 3 = 2; C holds 0, so A's oldest
    // goes. Without the floor of 1, an address holding nothing could count as having its part.
    const std::size_t fair = std::max<std::size_t>(1, capacity / held.size());
    if (held[address] >= fair) {
        return oldest_that_may_go(occupants, address, is_kept);
    }
    std::size_t most = 0;
    for (const auto& [source, count] : held) {
        most = std::max(most, count);
    }
    // Of the addresses that hold the most, the oldest handshake goes.
    return oldest_that_may_go(occupants, std::nullopt, [&](std::size_t index) {
        return held[occupants[index].address] < most || is_kept(index);
    });
}

}  // namespace tindral::plugin::parley
