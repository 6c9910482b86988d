// What the application stores of a peer's posts, across restarts with the same home folder. The
// peer is a bare device, so that the test chooses its clock and what it repeats.
#include <gmock/gmock.h>

#include <algorithm>

#include "parley/support/chat_user.hpp"

namespace tindral::plugin::parley {
namespace {

using testing::ElementsAre;

constexpr std::int64_t kHourMs = 3'600'000;

struct ClockAndRepeats : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(reconnected());
        const PeerSummary* seen = ann_as_seen_by_bob();
        ann_id = seen->id;
        ASSERT_TRUE(until([&] { return ann.host->user.select("Bob"); }));
        bob.trust_store.upsert({.identity_kind = security::IdentityKind::DeviceKey,
                                .identity_key = seen->verified_fingerprint,
                                .trust_state = security::TrustState::Trusted,
                                .permissions = security::PermissionMask::Default});
        ann.decide("Bob", "Trust");
    }

    bool until(const std::function<bool()>& condition) {
        return test::wait_until([&] {
            ann.frame();
            lan.tick();
            return condition();
        });
    }

    const PeerSummary* ann_as_seen_by_bob() const {
        const auto found = std::ranges::find_if(bob.peers, [](const PeerSummary& peer) {
            return peer.name == "Ann" && peer.state == PeerState::Connected &&
                   !peer.verified_fingerprint.empty();
        });
        return found != bob.peers.end() ? &*found : nullptr;
    }

    /// Until a session, after the one before has surely gone.
    bool reconnected() {
        ann.frame(kBeaconTime);
        lan.tick(kBeaconTime);
        for (int frame = 0; frame < 10; ++frame) {
            ann.frame();
            lan.tick();
        }
        return until([&] { return ann_as_seen_by_bob() != nullptr; });
    }

    void add_demo_peer() {
        ASSERT_TRUE(ann.host->actions.invoke("parley.add_demo_peer"));
        ann.frame();
        ann.select("demo-peer");
    }

    void restart_ann() {
        ann.restart();
        ASSERT_TRUE(reconnected());
    }

    /// Sends until Ann acknowledges it.
    void post(const Message& message) {
        bob.delivery.erase(message.id);
        ASSERT_TRUE(until([&] {
            const DeliveryState state = bob.delivery[message.id];
            if (state == DeliveryState::Sending || state == DeliveryState::Failed) {
                bob.transport->send_message(message);
            }
            return state == DeliveryState::Delivered;
        }));
    }

    Message post(const std::string& text, std::int64_t clock_offset_ms = 0) {
        const Message message{
            .id = random_id<MessageId>(),
            .conversation = conversation_with(ann_id),
            .sender = bob.id(),
            .timestamp_ms = static_cast<std::uint64_t>(wall_clock_ms() + clock_offset_ms),
            .parts = {TextPart{text}}};
        post(message);
        return message;
    }

    /// The texts among `wanted` that Ann's panel shows, in its order.
    std::vector<std::string> shown(const std::vector<std::string>& wanted) const {
        std::vector<std::string> texts;
        for (const host::Node* node : ann.host->user.shown()) {
            if (std::ranges::find(wanted, node->text) != wanted.end()) {
                texts.push_back(node->text);
            }
        }
        return texts;
    }

    std::vector<std::string> conversations() const {
        for (const host::Node* node : ann.host->user.shown()) {
            if (!node->rows.empty()) {
                std::vector<std::string> titles;
                std::ranges::transform(node->rows, std::back_inserter(titles),
                                       &host::ListRow::label);
                return titles;
            }
        }
        return {};
    }

    Lan lan;
    Device& bob = lan.add("Bob");
    ChatUser ann{"Ann"};
    NodeId ann_id{};
};

TEST_F(ClockAndRepeats, HistoryKeepsTheOrderOfArrivalThoughThePeersClockIsAnHourAhead) {
    const std::vector<std::string> transcript = {"first", "answer", "second"};
    post("first", kHourMs);
    ann.say("answer");
    post("second", kHourMs);
    EXPECT_EQ(shown(transcript), transcript);
    add_demo_peer();
    ann.say("later, elsewhere");

    restart_ann();
    EXPECT_THAT(conversations(), ElementsAre("demo-peer", "Bob"));
    EXPECT_TRUE(ann.shows("later, elsewhere"));
    ann.select("Bob");
    EXPECT_EQ(shown(transcript), transcript);
}

TEST_F(ClockAndRepeats, APostThatComesAgainAfterARestartIsAcknowledgedButShownAndCountedOnce) {
    add_demo_peer();
    ann.type("a draft, to come back here");
    const Message unread = post("while away");
    ASSERT_EQ(ann.row("Bob").badge, "1");

    restart_ann();
    ASSERT_TRUE(ann.shows("a draft, to come back here"));
    post(unread);
    EXPECT_EQ(ann.row("Bob").badge, "1");

    ann.select("Bob");
    const Message read = post("while looking");
    restart_ann();
    ASSERT_TRUE(ann.shows("while looking"));
    post(read);
    post(unread);
    EXPECT_EQ(shown({"while away", "while looking"}),
              (std::vector<std::string>{"while away", "while looking"}));
    EXPECT_EQ(ann.row("Bob").badge, "");
}

}  // namespace
}  // namespace tindral::plugin::parley
