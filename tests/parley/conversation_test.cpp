// Applications that talk to each other over real sockets, in one process and on frame time.
#include <gmock/gmock.h>

#include <list>
#include <thread>

#include "base/files.hpp"
#include "parley/protocol/peer_text.hpp"
#include "parley/support/chat_user.hpp"
#include "parley/support/pictures.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

using namespace std::string_literals;

constexpr const char* kTrustHint = "Both sides must trust each other first";

// Two users, connected in SetUp() before a test begins, and more if a test adds them. All of them
// advance together through frames(), which until(), connected() and reaches() build on, so no user
// falls behind the others in frame time.
struct Talking : testing::Test {
    void SetUp() override { ASSERT_TRUE(connected(ann, bob)); }

    void frames(int count, Seconds dt = kFrame) {
        for (int frame = 0; frame < count; ++frame) {
            for (ChatUser& user : users) {
                user.frame(dt);
            }
        }
    }

    // Advances all users by one frame before each look at the condition, since without frames
    // nothing would arrive.
    bool until(const std::function<bool()>& condition) {
        return test::wait_until([&] {
            frames(1);
            return condition();
        });
    }

    bool until_seen(const ChatUser& user, const std::string& text) {
        return until([&] { return user.sees(text); });
    }

    bool connected(ChatUser& one, ChatUser& other) {
        // One long step makes each user's beacon due, so that they find each other at once.
        frames(1, kBeaconTime);
        frames(10);  // until each pair has dropped its second connection
        // Selecting works once the other's row exists, and "Connected" is shown for the selected
        // conversation, hence this order.
        return until([&] { return one.host->user.select(other.name); }) &&
               until([&] { return other.host->user.select(one.name); }) &&
               until([&] { return one.shows("Connected") && other.shows("Connected"); });
    }

    void befriend(ChatUser& one, ChatUser& other) {
        // Trust is given to a peer that has proven its key, so the connection has to stand first.
        // A failed ASSERT ends befriend() alone, not the test.
        ASSERT_TRUE(connected(one, other));
        one.decide(other.name, "Trust");
        other.decide(one.name, "Trust");
    }

    /// Whether a message gets through, with time enough for a connection to come back.
    bool reaches(ChatUser& from, const ChatUser& to) {
        // A number of its own keeps an earlier probe from being taken for this one.
        const std::string text = "probe " + std::to_string(++probes);
        // 30 frames of 0.1 s are 3 s before and 3 s after the message. The wait is fixed because
        // many callers expect that nothing arrives, and that cannot be waited for.
        frames(30, Seconds(0.1));
        from.say(text);
        frames(30, Seconds(0.1));
        return to.sees(text);
    }

    bool is_checked(const ChatUser& user, std::string_view toggle) {
        const auto nodes = user.host->user.shown();
        // The toggle has to be on show: the result of the search is used without a check.
        return (*std::ranges::find(nodes, toggle, &host::Node::text))->checked;
    }

    // A list, since `ann`, `bob` and later users are held by reference; adding to a vector could
    // move them.
    std::list<ChatUser> users;
    ChatUser& ann = users.emplace_back("Ann");
    ChatUser& bob = users.emplace_back("Bob");
    int probes = 0;
};

TEST_F(Talking, NeedsTrustOnBothSides) {
    EXPECT_TRUE(ann.sees(kTrustHint));
    // The three stages of a message: without Ann's trust it fails at once, with hers alone it is
    // sent but not accepted, and with Bob's too it is delivered.
    EXPECT_FALSE(reaches(ann, bob));
    EXPECT_TRUE(ann.sees("• Failed"));

    ann.decide("Bob", "Trust");
    EXPECT_FALSE(ann.sees(kTrustHint));
    EXPECT_FALSE(reaches(ann, bob));
    EXPECT_TRUE(ann.sees("• Sent"));

    bob.decide("Ann", "Trust once");
    EXPECT_TRUE(reaches(ann, bob));
    EXPECT_TRUE(ann.sees("• Delivered"));

    // "Trust once" ends with the run, so after Bob's restart Ann is a stranger to him again.
    bob.restart();
    ASSERT_TRUE(connected(ann, bob));
    EXPECT_FALSE(reaches(ann, bob));
}

TEST_F(Talking, ThePeerDialogFollowsEveryDecision) {
    befriend(ann, bob);
    ann.click("Peer");
    // The rows build on each other, in one dialog that stays open. Chat appears twice while Bob is
    // trusted: the first click takes the permission away, the second gives it back. After Forget
    // the toggle does not help, for a permission without trust lets nothing through.
    for (const auto& [button, state, gets_through] : {std::tuple{"Block", "Blocked", false},
                                                      {"Trust", "Trusted", true},
                                                      {"Chat", "Trusted", false},
                                                      {"Chat", "Trusted", true},
                                                      {"Revoke", "Revoked", false},
                                                      {"Forget", "Not trusted", false},
                                                      {"Chat", "Not trusted", false},
                                                      {"Trust once", "Trusted once", true},
                                                      {"Block", "Blocked", false}}) {
        SCOPED_TRACE(testing::Message() << button << " -> " << state);
        ann.click(button);
        EXPECT_EQ(reaches(bob, ann), gets_through);
        EXPECT_TRUE(ann.shows(state));
        // The box has to tell what really happens: it is checked exactly when Bob's message
        // arrived.
        EXPECT_EQ(is_checked(ann, "Chat"), gets_through);
    }
    EXPECT_TRUE(ann.host->log.contains("Trust enforcement: disconnecting Bob (state=2)"));
}

TEST_F(Talking, TrustKeepsThePermissionsOnRecordAndEachToggleIsLogged) {
    using namespace security;
    PeerTrustStore anns;
    PeerTrustStore bobs;
    ASSERT_TRUE(anns.open(ann.data_dir() / "peer_security.db"));
    ASSERT_TRUE(bobs.open(bob.data_dir() / "peer_security.db"));
    const std::string bob_key = anns.load_all().at(0).identity_key;
    const auto on_record = [&] { return anns.lookup(IdentityKind::DeviceKey, bob_key).value(); };
    // Written through a second connection before Ann decides, so that trusting Bob has to keep
    // these permissions and not put the default in their place.
    ASSERT_TRUE(anns.set_permissions(IdentityKind::DeviceKey, bob_key, PermissionMask{15}));

    befriend(ann, bob);
    EXPECT_EQ(on_record().trust_state, TrustState::Trusted);
    EXPECT_EQ(on_record().permissions, PermissionMask{15});
    // Nobody touched Bob's record, so his trust starts with the default.
    EXPECT_EQ(bobs.load_all().at(0).permissions, PermissionMask::Default);

    ann.click("Peer");
    ann.click("Chat");
    // 15 without its lowest bit is 14: the toggle clears the chat bit and leaves the other three
    // as they were.
    EXPECT_EQ(on_record().permissions, PermissionMask{14});
    EXPECT_TRUE(ann.host->log.contains("Permission chat revoked for Bob"));
    ann.click("Chat");
    EXPECT_EQ(on_record().permissions, PermissionMask{15});
    EXPECT_TRUE(ann.host->log.contains("Permission chat granted for Bob"));
}

TEST_F(Talking, WithoutItsTrustStoreADecisionChangesNothingAndSaysSo) {
    ann.restart([&] {
        const std::filesystem::path unusable = ann.data_dir() / "peer_security.db";
        std::filesystem::remove(unusable);
        // A folder in the file's place cannot be opened as a database, so Ann runs without a trust
        // store.
        std::filesystem::create_directory(unusable);
    });
    ASSERT_TRUE(connected(ann, bob));
    // Holds for the run alone and needs no store, so it still works and gives the state that the
    // other buttons must not change.
    ann.decide("Bob", "Trust once");
    for (const char* button : {"Trust", "Block", "Revoke", "Forget", "Chat"}) {
        ann.decide("Bob", button);
        ann.click("Peer");
        EXPECT_TRUE(ann.shows("Trusted once")) << button;
        ann.host->user.close("Peer");
    }
    const auto entries = ann.host->log.entries();
    EXPECT_EQ(std::ranges::count(entries, "Trust store unavailable — nothing changed for Bob",
                                 &host::Entry::message),
              5);
}

TEST_F(Talking, ADecisionThatCannotBeSavedHoldsForTheRunSaysSoAndIsSavedOnceItCan) {
    befriend(ann, bob);
    ASSERT_TRUE(reaches(bob, ann));
    const std::filesystem::path file = ann.data_dir() / "peer_security.db";
    sql::Database other;  // as another process that writes
    // BEGIN IMMEDIATE takes SQLite's write lock and holds it: Ann can go on reading the file, but
    // her writes fail.
    ASSERT_TRUE(other.open(file) && other.exec("BEGIN IMMEDIATE"));

    ann.decide("Bob", "Block");
    EXPECT_TRUE(ann.host->notices.contains(
        "Blocked peer: Bob holds until Parley quits, but it is not saved yet: database is "
        "locked. Parley keeps trying."));
    // The block counts at once and in both directions, though the file still says "trusted".
    EXPECT_FALSE(reaches(bob, ann));
    EXPECT_FALSE(reaches(ann, bob));

    // Closing the connection rolls its open transaction back and frees the lock; the 6 s that
    // follow give Ann time to try again.
    other.close();
    frames(60, Seconds(0.1));
    EXPECT_TRUE(ann.host->notices.contains("Your trust decisions are saved now."));
    // After a restart nothing is left of what Ann had in memory, so the block now has to come from
    // the file.
    ann.restart();
    EXPECT_FALSE(reaches(bob, ann));
    security::PeerTrustStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.load_all().at(0).trust_state, security::TrustState::Blocked);
}

TEST_F(Talking, EveryDecisionThatCannotBeSavedStillHoldsForTheRun) {
    befriend(ann, bob);
    sql::Database other;
    ASSERT_TRUE(other.open(ann.data_dir() / "peer_security.db") && other.exec("BEGIN IMMEDIATE"));
    // Presses a button, then reads the state and the Chat box from a newly opened dialog. The
    // state stays empty if none of the three labels is on show.
    const auto shown_after = [&](const char* button) {
        ann.decide("Bob", button);
        ann.click("Peer");
        const bool chats = is_checked(ann, "Chat");
        std::string state;
        for (const char* label : {"Revoked", "Trusted", "Not trusted"}) {
            state = ann.shows(label) ? label : state;
        }
        ann.host->user.close("Peer");
        return std::pair(state, chats);
    };
    // Each decision starts from the one before, none of which is in the file. If the app went back
    // to the stored record, which still says "trusted", the later rows would come out wrong.
    EXPECT_EQ(shown_after("Revoke"), std::pair("Revoked"s, false));
    EXPECT_EQ(shown_after("Trust"), std::pair("Trusted"s, true));
    EXPECT_EQ(shown_after("Chat"), std::pair("Trusted"s, false));
    EXPECT_FALSE(reaches(bob, ann));
    EXPECT_EQ(shown_after("Forget"), std::pair("Not trusted"s, false));
    const std::vector<host::Entry> notices = ann.host->notices.entries();
    EXPECT_EQ(std::ranges::count_if(notices,
                                    [](const host::Entry& notice) {
                                        return notice.message.ends_with(
                                            "is not saved yet: database is locked. Parley keeps "
                                            "trying.");
                                    }),
              4);
}

TEST_F(Talking, BothDialogsShowTheSameFingerprint) {
    // The text that Ann copies has to show in Bob's dialog as well, so that the two can compare
    // it; a dialog that showed the other side's own key would differ between them.
    ann.decide("Bob", "Copy key");
    const std::string key = ann.host->services.desktop->clipboard();
    ASSERT_EQ(key.size(), 95);
    for (ChatUser& user : users) {
        user.click("Peer");
        EXPECT_TRUE(user.shows(key));
    }
}

TEST_F(Talking, AStrangerIsRecordedAndWhenItWasSeenIsStoredAtQuittingRatherThanEveryFrame) {
    security::PeerTrustStore store;
    // A connection of its own, which sees what has reached the file while the app runs.
    ASSERT_TRUE(store.open(ann.data_dir() / "peer_security.db"));
    const security::PeerTrustRecord first = store.load_all().at(0);
    EXPECT_EQ(first.display_name, "Bob");
    EXPECT_EQ(first.trust_state, security::TrustState::Unknown);
    EXPECT_EQ(first.permissions, security::PermissionMask::Default);
    const auto seen_after = [&](int frame_count) {
        // Real time has to pass, as the record holds a time in milliseconds: a write in any of the
        // frames would then show as a later value.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        frames(frame_count);
        return store.load_all().at(0).last_seen_ms;
    };
    EXPECT_EQ(seen_after(30), first.last_seen_ms);
    EXPECT_EQ(seen_after(30), first.last_seen_ms);

    ann.restart();
    // The two waits add up to 600 ms, so a time stored at quitting lies more than 500 ms after the
    // first one.
    EXPECT_GT(store.load_all().at(0).last_seen_ms, first.last_seen_ms + 500);
}

TEST_F(Talking, UnderTheStrictPolicyAStrangerIsDisconnectedUntilTrusted) {
    // Bob trusts Ann beforehand, so that her policy is all that stands between them.
    bob.decide("Ann", "Trust");
    ann.restart([&] {
        // Set during the restart, so that the app starts under the policy and meets Bob as a
        // stranger.
        ann.host->settings.set_config(kPluginId, R"({"unknown_peer_policy":"auto_disconnect"})");
    });
    ASSERT_TRUE(until([&] { return ann.host->log.contains("Auto-disconnecting unknown peer"); }));
    EXPECT_FALSE(reaches(bob, ann));
    ann.decide("Bob", "Trust");
    // Trust has to end the disconnecting too; reaches() leaves time for the connection to come
    // back.
    EXPECT_TRUE(reaches(bob, ann));
}

TEST_F(Talking, TypingShowsWhileItLastsAndOnlyToItsPeer) {
    ChatUser& cy = users.emplace_back("Cy");
    befriend(ann, cy);
    befriend(ann, bob);
    // One keystroke every 3 s has to keep the line on show without a gap.
    for (const char* text : {"h", "he", "hel"}) {
        ann.type(text);
        frames(30, Seconds(0.1));
        EXPECT_TRUE(bob.shows("Ann is typing..."));
    }
    // 4.5 s after the last keystroke the line has to be gone.
    frames(15, Seconds(0.1));
    // Without its first letter the text matches "Typing" as well as "typing".
    EXPECT_FALSE(bob.sees("yping..."));

    ann.type("hello");
    ASSERT_TRUE(until_seen(bob, "Ann is typing..."));
    ann.select("Cy");
    // 2.5 s is less than the 3 s for which a single keystroke keeps the line up, so it is the
    // change of conversation that takes it down. Cy may not see it either, as nothing was typed to
    // him.
    frames(25, Seconds(0.1));
    EXPECT_FALSE(bob.sees("yping...") || cy.sees("yping..."));
}

TEST_F(Talking, DraftsAndUnreadCountsStayWithTheirConversations) {
    ChatUser& cy = users.emplace_back("Cy");
    befriend(ann, cy);
    befriend(ann, bob);
    ann.type("for Bob");
    // With Cy selected, Bob's messages arrive in a conversation that is not on show and count as
    // unread.
    ann.select("Cy");
    ann.type("for Cy");
    bob.say("one");
    bob.say("two\nlines");
    ASSERT_TRUE(until([&] { return ann.row("Bob").detail == "two\nlines"; }));
    EXPECT_EQ(ann.row("Bob").badge, "2");
    EXPECT_FALSE(ann.shows("one"));

    // The selection, both drafts and the unread count have to come through the restart.
    ann.restart();
    EXPECT_EQ(ann.composer().text, "for Cy");
    EXPECT_EQ(ann.row("Bob").badge, "2");
    ann.select("Bob");
    EXPECT_EQ(ann.composer().text, "for Bob");
    EXPECT_TRUE(ann.shows("one"));
    // Leaves Bob's conversation after it was read; the restart then shows that the cleared count
    // was stored.
    ann.select("Cy");
    ann.restart();
    EXPECT_EQ(ann.row("Bob").badge, "");
}

TEST_F(Talking, AFileShowsItsProgressAndIsSavedByTheReceiverAlone) {
    befriend(ann, bob);
    const std::string content = noise(1 << 20);
    ann.drop("notes.txt", content);
    // until() looks after every frame, so the passing state of a download can be caught.
    ASSERT_TRUE(until_seen(bob, "notes.txt • 1.0 MB • Downloading • "));
    ASSERT_TRUE(until([&] { return bob.shows("notes.txt • 1.0 MB"); }));

    EXPECT_TRUE(ann.shows("notes.txt • 1.0 MB"));
    // A plain comparison, since EXPECT_EQ would print a megabyte of noise on failure.
    EXPECT_TRUE(read_file(bob.downloads() / "notes.txt") == content);
    EXPECT_TRUE(bob.host->notices.contains("Received: notes.txt\n" + bob.downloads().string()));
    EXPECT_FALSE(std::filesystem::exists(ann.downloads()));
    // Saving concerns the receiver: the sender gets neither a file nor a notice.
    EXPECT_THAT(ann.host->notices.entries(), testing::IsEmpty());
}

TEST_F(Talking, AnImageThatClaimsGigabytesOrIsNotOfItsTypeArrivesWithoutAPreview) {
    befriend(ann, bob);
    // The last three carry a .png name over content of another format, so the name alone must not
    // decide what is decoded.
    for (const auto& [name, content] : {std::pair{"bomb.gif", gif_bomb()},
                                        {"photoshop.png", small_picture("psd")},
                                        {"radiance.png", small_picture("hdr")},
                                        {"netpbm.png", small_picture("pnm")}}) {
        ann.drop(name, content);
        ASSERT_TRUE(until([&] { return bob.host->notices.contains("Received: "s + name); }));
        // Just the preview is refused: the file itself arrives byte for byte.
        EXPECT_EQ(read_file(bob.downloads() / name), content);
    }
    EXPECT_EQ(
        std::ranges::count(bob.host->user.shown(), host::NodeKind::Surface, &host::Node::kind), 0);
}

TEST_F(Talking, AFileThatCannotBeSavedGivesAWarning) {
    befriend(ann, bob);
    // A plain file where the downloads folder belongs, so nothing can be saved in it.
    test::write_file(bob.downloads(), "not a folder");
    ann.drop("a.txt", "x");
    ASSERT_TRUE(until([&] { return bob.host->notices.contains("Could not save a.txt"); }));
    EXPECT_EQ(bob.host->notices.entries().at(0).level, host::Level::Warn);
    EXPECT_FALSE(bob.host->notices.contains("Received"));
}

TEST_F(Talking, ABrokenDownloadStaysMarkedAsFailed) {
    befriend(ann, bob);
    // 4 MiB are enough for the transfer to be still under way when Ann goes.
    ann.drop("large.bin", noise(4 << 20));
    ASSERT_TRUE(until_seen(bob, "Downloading"));
    ann.restart();
    ASSERT_TRUE(until_seen(bob, "Transfer failed"));
    // The failure has to be in the stored history, as after Bob's restart nothing else remembers
    // it.
    bob.restart();
    EXPECT_TRUE(bob.sees("Transfer failed"));
}

// Reads the identity from the user's own vault, so it gives the same node as the running app
// without asking the app.
NodeId node_of(ChatUser& user) {
    ChatIdentity identity;
    identity.init(user.host->client(kPluginId));
    return NodeId{identity.device().node_id};
}

TEST_F(Talking, AfterARestartBeaconsFromElsewhereKeepTrustedPeersApartNoLonger) {
    befriend(ann, bob);
    ASSERT_TRUE(reaches(ann, bob) && reaches(bob, ann));
    // Both nodes, claimed from another address, at a port that accepts and never answers.
    Lan network;
    Strangers strangers(network, Seconds(0.05));
    // Each user's node is claimed, so both of them can be led to the wrong address.
    for (ChatUser* user : {&ann, &bob}) {
        strangers.add_silent(1, 1, value_of(node_of(*user)));
    }
    network.run_for(Seconds(1));
    // Neither remembers in memory where the other was.
    ann.restart();
    bob.restart();
    const auto both_connected = [&] {
        return ann.host->user.select("Bob") && bob.host->user.select("Ann") &&
               ann.shows("Connected") && bob.shows("Connected");
    };
    Seconds waited{};
    // Time is counted in frames, not by the clock, so a slow machine does not change the result.
    // The loop gives up after 10 s, while less than 5 s is asked for.
    for (; !both_connected() && waited < Seconds(10); waited += kFrame) {
        frames(1);
        // Keeps the false beacons coming while the two look for each other.
        network.tick();
    }
    EXPECT_LT(waited, Seconds(5));
}

TEST_F(Talking, ABeaconThatClaimsAVerifiedPeerNeitherRenamesNorMovesIt) {
    befriend(ann, bob);
    // Carries Bob's node with another name and port; stranger_address() gives it another source as
    // well.
    const std::string lie = encode_beacon({node_of(bob), "Mallory", 1});
    for (int beacon = 0; beacon < 3; ++beacon) {
        broadcast_datagram_from(stranger_address(0), lie);
        frames(1);
    }
    bob.say("it is me");
    // The message still arrives, so the session with Bob was not moved to the claimed address.
    ASSERT_TRUE(until_seen(ann, "it is me"));
    EXPECT_NO_THROW(ann.row("Bob"));
    // The restart shows that the false name was not stored either.
    ann.restart();
    ann.select("Bob");
    EXPECT_TRUE(ann.sees("Bob • "));
    EXPECT_FALSE(ann.sees("Mallory"));
}

TEST(Names, FromTheNetworkShowAsOneCleanLineEverywhere) {
    // A peer's system posts are logged at debug level, for those who ask.
    const test::ScopedEnv debug("TINDRAL_LOG_DEBUG", "1");
    ChatUser ann("Ann");
    Lan lan;
    // Marks that reorder or hide would make it read "Evli", or hide what follows them.
    std::string name = "Ev\u202eil\u2066\u200b\nwith\r\nbreaks";
    // Fills the name with 'e' to 500 bytes, so that cutting it is tested too: 200 bytes are left.
    name.resize(500, 'e');
    const std::string clean = one_line(name);
    // The three marks vanish, while each line break character turns into a space: "\n" gives one
    // and "\r\n" gives two.
    ASSERT_TRUE(clean.starts_with("Evil with  breaks")) << clean;
    ASSERT_EQ(clean.size(), 200);
    Device& eve = lan.add(name);  // too long for a beacon: only its handshake carries the name
    Strangers beacons(lan);
    // The beacon gives another name, so the row can appear under the clean long name only once the
    // handshake has brought it.
    beacons.add({eve.id(), "short", eve.port}, "127.0.0.1");
    const auto until = [&](const std::function<bool()>& condition) {
        return test::wait_until([&] {
            ann.frame();
            lan.tick();
            return condition();
        });
    };
    ASSERT_TRUE(until([&] { return ann.host->user.select(clean); }));
    ann.decide(clean, "Trust");
    ChatIdentity anns;
    anns.init(ann.host->client(kPluginId));
    // Eve has no window in which to trust Ann, so the decision goes straight into her store.
    eve.trust_store.upsert({.identity_kind = security::IdentityKind::DeviceKey,
                            .identity_key = security::fingerprint_full(anns.device().fingerprint),
                            .trust_state = security::TrustState::Trusted,
                            .permissions = security::PermissionMask::Default});
    const NodeId to = node_of(ann);
    const BlobInfo blob =
        eve.blobs.import_local_file(test::write_file(eve.dir / "f", "content")).value();
    // A line break in a file's name becomes an underscore, as the notice below shows.
    eve.transport->begin_blob_upload(to, conversation_with(to), eve.send(to, "a file"),
                                     "evil\nname.txt", blob);
    // A system post from a peer goes to the log, where its line break has to become a space.
    eve.transport->send_message({.id = MessageId{7},
                                 .conversation = conversation_with(to),
                                 .sender = eve.id(),
                                 .kind = MessageKind::System,
                                 .parts = {TextPart{"system\nnews"}}});
    ASSERT_TRUE(until([&] { return ann.host->notices.contains("Received: evil_name.txt"); }));
    ASSERT_TRUE(until([&] { return ann.host->log.contains("transport: system news"); }));
    ann.click("Peer");

    EXPECT_TRUE(ann.shows(clean));
    EXPECT_NO_THROW(ann.row(clean));
    EXPECT_TRUE(ann.host->log.contains("transport: Connected to " + clean + "."));
    // A notice has a second line of its own, which gives the folder.
    for (const auto& [journal, lines] : {std::pair{&ann.host->log, 1}, {&ann.host->notices, 2}}) {
        for (const host::Entry& entry : journal->entries()) {
            EXPECT_LE(std::ranges::count(entry.message, '\n'), lines - 1) << entry.message;
            // Taken as unsigned char, bytes of UTF-8 above 127 pass; as a signed char they would
            // be negative and count as control characters.
            EXPECT_TRUE(std::ranges::none_of(entry.message, [](unsigned char c) {
                return c < ' ' && c != '\n';
            })) << entry.message;
        }
    }
}

TEST_F(Talking, AnIdleFrameWritesToNoWidget) {
    befriend(ann, bob);
    ann.drop("photo.png", two_tone_png(8, 8));
    // The dialog stays open during the count, so its widgets are covered along with the
    // transcript, the preview and the list.
    ann.click("Peer");
    ASSERT_TRUE(reaches(bob, ann));

    const int& writes = ann.count_widget_writes();
    // 20 s of frame time, enough for anything that repeats on a timer to come round.
    frames(100, Seconds(0.2));
    EXPECT_EQ(writes, 0);
    // A message has to raise the count; otherwise the zero above could come from a counter that
    // does not work.
    ASSERT_TRUE(reaches(bob, ann));
    EXPECT_GT(writes, 0);
}

/// The port on which the user's device takes sessions.
std::uint16_t port_of(const ChatUser& user) {
    constexpr std::string_view kOnline = "Listening on TCP port ";
    for (const host::Entry& entry : user.host->log.entries()) {
        // The port is known from the log alone; stoi() stops at the first character after the
        // digits.
        if (const std::size_t at = entry.message.find(kOnline); at != std::string::npos) {
            return static_cast<std::uint16_t>(std::stoi(entry.message.substr(at + kOnline.size())));
        }
    }
    ADD_FAILURE() << user.name << " does not listen";
    return 0;
}

TEST(TrustRecords, OfStrangersWhoProveTheirKeysAreBoundedButDecisionsAndConversationsStay) {
    using security::IdentityKind::DeviceKey;
    ChatUser ann("Ann");
    Lan network;
    // Ann gets a frame with each tick of the network, so waiting for one is waiting for both.
    network.on_tick = [&](Seconds dt) { ann.frame(dt); };
    security::PeerTrustStore anns;
    ASSERT_TRUE(anns.open(ann.data_dir() / "peer_security.db"));
    int visits = 0;
    // A stranger who completes a handshake from an address of its own and announces itself, and
    // leaves once Ann has a record of it.
    const auto visit = [&](const TestIdentity& key, const std::string& name,
                           const std::function<void()>& meanwhile = {}) {
        // Spreads the visits over 64 addresses, so that no single one stands for all of the
        // strangers.
        const std::string from = stranger_address(visits++ % 64);
        RawPeer peer(network, port_of(ann), node_of(ann), key, from);
        peer.self.name = name;
        peer.shake_hands();
        broadcast_datagram_from(
            from, encode_beacon({key.id(), name, 0, 7, key.identity.short_fingerprint()}));
        // Looks into Ann's file, so a visit ends only after its record was stored; the peer then
        // leaves as it goes out of scope.
        ASSERT_TRUE(network.run_until([&] { return anns.exists(DeviceKey, key.fingerprint()); }))
            << visits;
        if (meanwhile) {
            // `meanwhile` acts on the selected conversation, so the stranger has to be selected
            // before it runs and be connected still.
            ASSERT_TRUE(network.run_until([&] { return ann.host->user.select(name); })) << name;
            meanwhile();
        }
    };
    const TestIdentity dora;
    const TestIdentity holly;
    // The two that have to stay: a decision about Dora, and a conversation with Holly, about whom
    // nothing was decided.
    visit(dora, "Dora", [&] { ann.decide("Dora", "Block"); });
    visit(holly, "Holly", [&] { ann.say("who are you?"); });
    const TestIdentity first;
    visit(first, "first");
    for (int stranger = 0; stranger < 600; ++stranger) {
        visit(TestIdentity(), "stranger");
    }
    const TestIdentity last;
    visit(last, "last");

    // The most recent few hundred, those that came since they were last counted, and the two.
    EXPECT_LE(anns.load_all().size(), 300 + 32 + 2);
    const auto dora_record = anns.lookup(DeviceKey, dora.fingerprint());
    // A missing record is read as Unknown, so its loss fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(dora_record ? dora_record->trust_state : security::TrustState::Unknown,
              security::TrustState::Blocked);
    EXPECT_TRUE(anns.exists(DeviceKey, holly.fingerprint()));
    // The oldest go first: the first stranger has been dropped, while the last one is still there.
    EXPECT_FALSE(anns.exists(DeviceKey, first.fingerprint()));
    EXPECT_TRUE(anns.exists(DeviceKey, last.fingerprint()));
}

TEST(Offers, ThatATrustedPeerCancelsForAsLongAsItLikesLeaveFewRecords) {
    ChatUser ann("Ann");
    Lan network;
    network.on_tick = [&](Seconds dt) { ann.frame(dt); };
    const TestIdentity eve;
    RawPeer peer(network, port_of(ann), node_of(ann), eve, "127.0.0.1");
    peer.self.name = "Eve";
    peer.shake_hands();
    broadcast_datagram(encode_beacon({eve.id(), "Eve", 0, 7, eve.identity.short_fingerprint()}));
    ASSERT_TRUE(network.run_until([&] { return ann.host->user.select("Eve"); }));
    ann.decide("Eve", "Trust");

    const auto message = random_id<MessageId>();
    // The offers below all belong to this one message, so what grows is the number of files, not
    // of messages.
    peer.send(FrameType::chat_post,
              encode_chat_post({.msg_id = message, .parts = {TextPart{"files follow"}}, .ts = 1}));
    // Long enough for three whole rounds between sweeps and a part of a fourth; without sweeps
    // every cycle would leave its record.
    constexpr int kCycles = 3 * ChatApp::kFailuresBetweenSweeps + 100;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // A new id each time, counted from 1, so that no offer is taken for a repetition of an
        // earlier one.
        const BlobId blob{static_cast<std::uint64_t>(cycle)};
        peer.send(FrameType::blob_offer,
                  encode_blob_offer(
                      {.msg_id = message, .blob_id = blob, .filename = "f.txt", .byte_size = 1}));
        peer.send(FrameType::blob_cancel, encode_blob_cancel({blob, "changed my mind"}));
        if (cycle % 32 == 0) {
            // Waiting now and then lets Ann keep up, so that not all of the frames pile up unread.
            peer.sync();
        }
    }
    peer.sync();
    ASSERT_TRUE(ann.shows("files follow"));

    sql::Database history;
    ASSERT_TRUE(history.open(ann.data_dir() / ("parley_" + to_string(node_of(ann)) + ".db")));
    std::int64_t records = 0;
    ASSERT_TRUE(history.prepared("SELECT COUNT(*) FROM blobs").read_row(records));
    // Some records have to be there, or the upper bound would hold for a table that never got any.
    EXPECT_GT(records, 0);
    EXPECT_LE(records, ChatApp::kFailuresBetweenSweeps);
}

}  // namespace
}  // namespace tindral::plugin::parley
