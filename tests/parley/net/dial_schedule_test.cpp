/*
 * Checks the scheduling rules for outgoing connections: how long a peer that failed has to wait,
 * which peer is tried first, and which pending dial gives way to another. Times are passed in as
 * plain values, so the results don't depend on a clock.
 */
#include "parley/net/dial_schedule.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace tindral::plugin::parley {
namespace {

TEST(DialSchedule, AFailingPeerWaitsTwiceAsLongEachTimeUpToAMinute) {
    // The wait is two to the power of the failures, cut at 60: five give 32, while six would give
    // 64. A thousand failures must not overflow.
    const std::vector<std::pair<int, double>> waits{{0, 0},  {1, 2},  {2, 4},   {3, 8},
                                                    {5, 32}, {6, 60}, {40, 60}, {1000, 60}};
    for (const auto& [failures, seconds] : waits) {
        EXPECT_EQ(dial_backoff(failures), Seconds(seconds)) << failures;
    }
}

TEST(DialSchedule, PeersThatHaveNotFailedGoFirstAndNoNodeIdIsFavoured) {
    std::vector<DialStanding> peers{
        {.node = NodeId{1}, .failed_dials = 3, .salt = 0},
        {.node = NodeId{2}, .failed_dials = 1, .last_dial = Seconds(9), .salt = 0},
        {.node = NodeId{3}, .failed_dials = 1, .last_dial = Seconds(4), .salt = 7},
        {.node = NodeId{9}, .salt = 5},
        {.node = NodeId{8}, .salt = 2},
    };
    std::ranges::sort(peers, dials_before);
    std::vector<std::uint64_t> order;
    for (const DialStanding& peer : peers) {
        order.push_back(value_of(peer.node));
    }
    // Without failures, the lower salt goes first (2 before 5). Between equal failures, the
    // earlier last dial wins: 4 s before 9 s, in spite of the higher salt.
    EXPECT_THAT(order, testing::ElementsAre(8, 9, 3, 2, 1));
}

TEST(DialSchedule, ADialIsEndedForAnotherOnlyAfterItsGraceAndForOneThatStandsNoWorse) {
    const Seconds now{10};
    const std::vector<PendingDial> pending{
        {{.node = NodeId{1}, .failed_dials = 0}, now - Seconds(5)},
        {{.node = NodeId{2}, .failed_dials = 2}, now - Seconds(1)},
        {{.node = NodeId{3}, .failed_dials = 1}, now - Seconds(3)},
        {{.node = NodeId{4}, .failed_dials = 1}, now - Seconds(4)},
    };
    const auto ended_for = [&](int failed_dials) {
        return dial_to_end(pending, {.node = NodeId{7}, .failed_dials = failed_dials}, now);
    };
    // Node 2 has failed most but is one second old, so its grace protects it; of nodes 3 and 4,
    // the older goes.
    EXPECT_EQ(ended_for(0), NodeId{4});
    EXPECT_EQ(ended_for(1), NodeId{4});
    EXPECT_EQ(ended_for(2), std::nullopt);
    EXPECT_EQ(dial_to_end(std::span(pending).first(1), {.failed_dials = 0}, now - Seconds(4)),
              std::nullopt);
}

}  // namespace
}  // namespace tindral::plugin::parley
