// What the application stores of a peer's posts, across restarts with the same home folder. The
// peer is a bare device, so that the test chooses its clock and what it repeats.
#include <gmock/gmock.h>

#include <algorithm>
#include <ranges>
#include <set>

#include "parley/support/chat_user.hpp"

namespace tindral::plugin::parley {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr std::int64_t kHourMs = 3'600'000;

// Ann is a whole application driven through her panel, and Bob is a device on the same Lan. A test
// starts with a session up and trust given on both sides. Messages move when a helper runs Ann's
// frames and the network's ticks.
struct ClockAndRepeats : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(reconnected());
        const PeerSummary* seen = ann_as_seen_by_bob();
        ann_id = seen->id;
        ASSERT_TRUE(until([&] { return ann.host->user.select("Bob"); }));
        // Bob has no panel here, so his trust is written straight into his store, under the
        // fingerprint his session verified. Ann's half goes through her panel.
        bob.trust_store.upsert({.identity_kind = security::IdentityKind::DeviceKey,
                                .identity_key = seen->verified_fingerprint,
                                .trust_state = security::TrustState::Trusted,
                                .permissions = security::PermissionMask::Default});
        ann.decide("Bob", "Trust");
    }

    // Runs a frame and a tick before each look at the condition. The condition is called
    // repeatedly and may act as well as look, as the resending in post() does.
    bool until(const std::function<bool()>& condition) {
        return test::wait_until([&] {
            ann.frame();
            lan.tick();
            return condition();
        });
    }

    // Null until the session is up and the fingerprint is known, which SetUp needs for the trust
    // entry. The pointer leads into bob.peers, so use it before the list can change.
    const PeerSummary* ann_as_seen_by_bob() const {
        const auto found = std::ranges::find_if(bob.peers, [](const PeerSummary& peer) {
            return peer.name == "Ann" && peer.state == PeerState::Connected &&
                   !peer.verified_fingerprint.empty();
        });
        return found != bob.peers.end() ? &*found : nullptr;
    }

    /// Until a session, after the one before has surely gone.
    bool reconnected() {
        // Without this jump and the ten frames after it, Bob could still list the old session as
        // connected, and the wait below would end at once.
        ann.frame(kBeaconTime);
        lan.tick(kBeaconTime);
        for (int frame = 0; frame < 10; ++frame) {
            ann.frame();
            lan.tick();
        }
        return until([&] { return ann_as_seen_by_bob() != nullptr; });
    }

    // Leaves the demo peer selected, so that what Bob posts next arrives in a conversation that is
    // not in view.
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
        // Forgets an earlier delivery of the same id; otherwise a repeated post would count as
        // delivered before it was sent again. The lookup below then starts from the enum's zero
        // value.
        bob.delivery.erase(message.id);
        ASSERT_TRUE(until([&] {
            const DeliveryState state = bob.delivery[message.id];
            // The same message goes out again, with its id unchanged, while it is Sending or
            // Failed. Once it is Sent, the loop just waits for the acknowledgement.
            if (state == DeliveryState::Sending || state == DeliveryState::Failed) {
                bob.transport->send_message(message);
            }
            return state == DeliveryState::Delivered;
        }));
    }

    Message post(const std::string& text, std::int64_t clock_offset_ms = 0) {
        const Message message = bobs(text, clock_offset_ms);
        post(message);
        return message;
    }

    // The id is random, so two posts with equal text are still different messages. The offset is
    // added while the time is signed, so it may also be negative.
    Message bobs(const std::string& text, std::int64_t clock_offset_ms = 0) const {
        return {.id = random_id<MessageId>(),
                .conversation = conversation_with(ann_id),
                .sender = bob.id(),
                .timestamp_ms = static_cast<std::uint64_t>(wall_clock_ms() + clock_offset_ms),
                .parts = {TextPart{text}}};
    }

    /// Ann's history, as another connection sees it: what is committed.
    bool committed(MessageId id) {
        // Opened at the first call, when ann_id is known, and kept for later ones. The file is
        // named after Ann's id.
        if (!history.is_open()) {
            EXPECT_TRUE(history.open(ann.data_dir() / ("parley_" + to_string(ann_id) + ".db")));
        }
        return history.prepared("SELECT 1 FROM messages WHERE id = ?1").bind(id).finds_a_row();
    }

    /// The texts among `wanted` that Ann's panel shows, in its order.
    std::vector<std::string> shown(const std::vector<std::string>& wanted) const {
        // Order and repeats come from the panel, not from `wanted`. Comparing the result with
        // `wanted` therefore catches a wrong order, a missing text and a text shown twice.
        std::vector<std::string> texts;
        for (const host::Node* node : ann.host->user.shown()) {
            if (std::ranges::find(wanted, node->text) != wanted.end()) {
                texts.push_back(node->text);
            }
        }
        return texts;
    }

    // Takes the first node that has rows for the conversation list, and returns its labels from
    // top to bottom.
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

    /// How many notices contain the text.
    int notices(std::string_view text) const {
        const std::vector<host::Entry> all = ann.host->notices.entries();
        return static_cast<int>(std::ranges::count_if(all, [&](const host::Entry& notice) {
            return notice.message.find(text) != std::string::npos;
        }));
    }

    Lan lan;
    // Refers to a device that `lan` holds, so `lan` has to be declared first.
    Device& bob = lan.add("Bob");
    std::optional<test::SmallDisk> disk;  ///< outlives Ann, who may write on it
    ChatUser ann{"Ann"};
    NodeId ann_id{};
    sql::Database history;
};

// With Ann's clock at T, Bob's posts are stamped about T+1h and her answer about T. Sorting by
// stamp would give answer, first, second; arrival gives first, answer, second.
TEST_F(ClockAndRepeats, HistoryKeepsTheOrderOfArrivalThoughThePeersClockIsAnHourAhead) {
    const std::vector<std::string> transcript = {"first", "answer", "second"};
    post("first", kHourMs);
    ann.say("answer");
    post("second", kHourMs);
    EXPECT_EQ(shown(transcript), transcript);
    add_demo_peer();
    ann.say("later, elsewhere");

    restart_ann();
    // Bob's stamps are the later ones, yet the demo peer leads because its conversation had the
    // last arrival.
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
    // The draft shows that the demo peer is in view again, so Bob's post is still unread. Its
    // repeat must leave the badge at 1, not raise it to 2.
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

TEST_F(ClockAndRepeats, OnAFullDiskNothingPassesForKeptAndARefusedPostComesOnceThereIsRoom) {
    constexpr const char* kWarning = "History cannot be saved: no space left on device";
    ann.restart([&] { disk.emplace(ann.home / ".config"); });
    ASSERT_TRUE(reconnected());
    ann.decide("Bob", "Trust");  // in a new trust store
    ann.select("Bob");
    // Filled only now, so that the trust decision and the selection are made while there is room.
    disk->fill();

    ann.say("written on a full disk");
    ann.say("and once more");
    ASSERT_TRUE(until([&] { return bob.received.size() == 2; }));
    // Two posts failed to save, but the warning is given once. Ann's own posts still go out and
    // stay on view, marked as not saved.
    EXPECT_EQ(notices(kWarning), 1);
    for (const char* text : {"written on a full disk", "and once more"}) {
        EXPECT_TRUE(ann.shows(text)) << text;
    }
    EXPECT_TRUE(ann.sees("Not saved"));

    // They come in one tick, and none of them is kept.
    const std::vector<std::string> texts = {"sent to a full disk", "and a second", "and a third"};
    std::vector<Message> refused;
    std::ranges::transform(texts, std::back_inserter(refused),
                           [&](const std::string& text) { return bobs(text); });
    // Sent directly, because post() would wait for a delivery that cannot come while the disk is
    // full.
    for (const Message& message : refused) {
        bob.transport->send_message(message);
    }
    ASSERT_TRUE(until(
        [&] { return ann.host->log.contains("save_message id=" + to_string(refused.back().id)); }));
    // The log line shows that the last save was tried. These frames give a wrong acknowledgement
    // or a wrongly shown post time to appear.
    for (int frame = 0; frame < 20; ++frame) {
        ann.frame();
        lan.tick();
    }
    for (const Message& message : refused) {
        EXPECT_EQ(bob.delivery[message.id], DeliveryState::Sent) << message_text(message);
        EXPECT_FALSE(ann.shows(message_text(message))) << message_text(message);
    }

    disk->free();
    // The first round gets the posts stored. The second repeats them, and they must be
    // acknowledged again without being shown twice.
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (const Message& message : refused) {
            post(message);
        }
    }
    EXPECT_EQ(shown(texts), texts);
    ann.say("there is room again");
    EXPECT_EQ(notices(kWarning), 1);

    restart_ann();
    ann.select("Bob");
    // Ann's post from the full disk was held in memory alone, so it is asked for here but missing
    // from the expected texts.
    EXPECT_EQ(shown({"written on a full disk", "sent to a full disk", "and a second", "and a third",
                     "there is room again"}),
              (std::vector<std::string>{"sent to a full disk", "and a second", "and a third",
                                        "there is room again"}));
}

TEST_F(ClockAndRepeats, APostThatThePeerDidNotKeepGoesAgainAfterARestartUntilItIsDelivered) {
    ann.select("Bob");
    bob.keeps_posts = false;
    ann.say("across a restart");
    // A batch has reached Bob, but he does not acknowledge it, so Ann's post stays at Sent and has
    // to survive the restart as undelivered.
    ASSERT_TRUE(until([&] { return !bob.batches.empty(); }));
    EXPECT_TRUE(ann.sees("• Sent"));

    restart_ann();
    bob.keeps_posts = true;
    ann.select("Bob");
    ASSERT_TRUE(until([&] { return ann.sees("• Delivered"); }));
    EXPECT_THAT(bob.received, ElementsAre("across a restart"));

    // Delivered, it is not sent again.
    restart_ann();
    for (int frame = 0; frame < 20; ++frame) {
        ann.frame();
        lan.tick();
    }
    EXPECT_THAT(bob.received, ElementsAre("across a restart"));
}

TEST_F(ClockAndRepeats, PostsThatComeTogetherAreEachAcknowledgedOnceAndOnlyWhenCommitted) {
    constexpr int kPosts = 200;
    std::vector<Message> posts;
    for (int index = 0; index < kPosts; ++index) {
        posts.push_back(bobs("together " + std::to_string(index)));
    }
    std::vector<MessageId> acknowledged_early;
    std::set<MessageId> checked;
    // Looks into Ann's database the moment an acknowledgement is reported. A check after the run
    // would miss one sent before its commit, since the row would be there by then. The set limits
    // this to one look per id.
    bob.on_report = [&] {
        for (const MessageId id : std::views::keys(bob.acknowledged)) {
            if (checked.insert(id).second && !committed(id)) {
                acknowledged_early.push_back(id);
            }
        }
    };
    // All 200 are sent before the next frame or tick, so that they arrive together.
    for (const Message& message : posts) {
        bob.transport->send_message(message);
    }
    ASSERT_TRUE(until([&] { return checked.size() == kPosts; }));
    // Leaves time for a second acknowledgement, which would raise a count in bob.acknowledged
    // above 1.
    for (int frame = 0; frame < 20; ++frame) {
        ann.frame();
        lan.tick();
    }
    EXPECT_THAT(acknowledged_early, IsEmpty());
    EXPECT_THAT(bob.acknowledged, Each(Pair(testing::_, 1)));
    EXPECT_EQ(shown({"together 199"}).size(), 1);
}

}  // namespace
}  // namespace tindral::plugin::parley
