/*
 * Checks the store of posts that wait for an acknowledgement: when they are sent again, what a new
 * session takes over, and when they are given up. Time is passed in with each call. Asking what is
 * due counts as a try and sets the next one, so the order of calls matters.
 */
#include "parley/net/outbox.hpp"

#include <gmock/gmock.h>

namespace tindral::plugin::parley {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr NodeId kPeer{1};
constexpr NodeId kOther{2};

std::vector<double> tries_until(Outbox& outbox, Seconds end) {
    std::vector<double> tries;
    for (Seconds now{}; now <= end; now += Seconds(1)) {
        if (!outbox.due(now).empty()) {
            tries.push_back(now.count());
        }
    }
    return tries;
}

TEST(Outbox, APostGoesAgainAfterWaitsThatDoubleUpToAMinuteUntilItsPeerAcknowledgesIt) {
    Outbox outbox;
    outbox.hold(kPeer, MessageId{7}, "post", Seconds(0), Seconds(10));
    // The gaps are 10, 20 and 40 s, then 60 instead of 80.
    EXPECT_THAT(tries_until(outbox, Seconds(280)), ElementsAre(10, 20, 40, 80, 140, 200, 260));

    EXPECT_FALSE(outbox.acknowledge(kOther, MessageId{7}));  // only its own peer may
    EXPECT_TRUE(outbox.acknowledge(kPeer, MessageId{7}));
    EXPECT_THAT(tries_until(outbox, Seconds(600)), IsEmpty());
}

TEST(Outbox, ANewSessionTakesAllThePeersPostsAtOnceAndStartsTheirWaitsAgain) {
    Outbox outbox;
    outbox.hold(kPeer, MessageId{1}, "first", Seconds(0), Seconds(10));
    outbox.hold(kOther, MessageId{2}, "elsewhere", Seconds(0), Seconds(10));
    outbox.hold(kPeer, MessageId{3}, "second", Seconds(0), Seconds(10));
    // An id that is already held keeps its first payload and its place.
    outbox.hold(kPeer, MessageId{1}, "first again", Seconds(0), Seconds(10));
    outbox.due(Seconds(70));
    outbox.due(Seconds(140));

    std::vector<std::string> sent;
    for (const Outbox::Post* post : outbox.for_new_session(kPeer, Seconds(150))) {
        sent.push_back(post->payload);
    }
    EXPECT_THAT(sent, ElementsAre("first", "second"));
    const auto peers_due = [&](Seconds now) {
        std::vector<NodeId> peers;
        for (const auto& [peer, post] : outbox.due(now)) {
            peers.push_back(peer);
        }
        return peers;
    };
    EXPECT_THAT(peers_due(Seconds(159)), IsEmpty());
    // The new session at 150 puts its peer's posts back to a wait of 10 s, hence 160. The other
    // peer's post was tried at 70 and 140 and now waits 20 s, which is 160 too.
    EXPECT_THAT(peers_due(Seconds(160)), ElementsAre(kPeer, kPeer, kOther));
}

TEST(Outbox, EachPeerHoldsItsNewestPostsForAWeek) {
    Outbox outbox;
    for (std::uint64_t id = 1; id <= Outbox::kMaxPerPeer + 10; ++id) {
        outbox.hold(kPeer, MessageId{id}, std::to_string(id), Seconds(0), Seconds(10));
    }
    outbox.hold(kOther, MessageId{1000}, "later", Seconds(3600), Seconds(3600));
    EXPECT_EQ(outbox.size(kPeer), Outbox::kMaxPerPeer);
    // Ten more than fit were held, so the ten oldest are gone.
    EXPECT_EQ(outbox.for_new_session(kPeer, Seconds(0)).front()->payload, "11");

    EXPECT_EQ(outbox.due(Outbox::kMaxAge).size(), Outbox::kMaxPerPeer + 1);
    // The first peer's posts are past the age limit; the other was held 3600 s later and has one
    // second left.
    EXPECT_EQ(outbox.due(Outbox::kMaxAge + Seconds(3599)).size(), 1);
    EXPECT_EQ(outbox.size(kPeer), 0);
    EXPECT_EQ(outbox.size(kOther), 1);
    EXPECT_THAT(outbox.due(Outbox::kMaxAge + Seconds(3601)), IsEmpty());
    EXPECT_EQ(outbox.size(kOther), 0);
}

}  // namespace
}  // namespace tindral::plugin::parley
