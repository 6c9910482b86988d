/*
 * Checks the rule that decides whether a newcomer gets a place and who must leave for it. The
 * total capacity and the share of one address are both limits, and a callback protects some
 * occupants.
 */
#include "parley/net/room.hpp"

#include <gmock/gmock.h>

#include <vector>

namespace tindral::plugin::parley {
namespace {

struct Case {
    const char* what;
    std::string_view newcomer;
    std::size_t capacity;
    Admission expected;
};

TEST(Room, ANewcomerDisplacesTheOldestThatMayGoFromItsOwnAddressFirst) {
    // Oldest first: a kept one from A, then B, A, B.
    const std::vector<Occupant> occupants{
        {"A", Seconds(1)}, {"B", Seconds(3)}, {"A", Seconds(2)}, {"B", Seconds(4)}};
    const auto kept = [](std::size_t index) { return index == 0; };
    const std::vector<Case> cases{
        {"room left", "C", 5, {}},
        {"full: the oldest that may go", "C", 4, {.evicted = 2}},
        {"its address has its share", "A", 9, {.evicted = 2}},
        {"the other address has its share", "B", 9, {.evicted = 1}},
    };
    for (const auto& [what, newcomer, capacity, expected] : cases) {
        // With a share of 2 and index 0 kept, C displaces index 2, which is older (2 s) than index
        // 1 (3 s). B already has its share, so its own oldest, index 1, goes.
        const Admission admission = admit(occupants, newcomer, capacity, 2, kept);
        EXPECT_EQ(admission.admitted, expected.admitted) << what;
        EXPECT_EQ(admission.evicted, expected.evicted) << what;
    }
}

TEST(Room, ANewcomerIsRefusedOnlyWhenAllThatItWouldDisplaceAreKept) {
    const std::vector<Occupant> occupants{{"A", Seconds(1)}, {"B", Seconds(2)}};
    const auto all_kept = [](std::size_t) { return true; };
    EXPECT_FALSE(admit(occupants, "C", 2, 2, all_kept).admitted);
    EXPECT_FALSE(admit(occupants, "A", 9, 1, all_kept).admitted);
    const auto a_kept = [](std::size_t index) { return index == 0; };
    // There is room and B could go, but A must displace one of its own, and that one is kept.
    EXPECT_FALSE(admit(occupants, "A", 9, 1, a_kept).admitted);
    EXPECT_EQ(admit(occupants, "C", 2, 2, a_kept).evicted, 1);
}

}  // namespace
}  // namespace tindral::plugin::parley
