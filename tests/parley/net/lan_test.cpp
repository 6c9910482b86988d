// Well-behaved devices, over real sockets.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/resource.h>

#include <csignal>

#include "base/files.hpp"
#include "parley/net/socket.hpp"
#include "parley/net/transfer_manager.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/protocol/envelope.hpp"
#include "parley/support/raw_peer.hpp"

namespace tindral::plugin::parley {
namespace {

using enum DeliveryState;
using security::PermissionMask;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Gt;
using testing::IsEmpty;
using testing::Pair;

// Reads the process's own descriptor table from /proc, which ties these tests to Linux.
// Descriptors 0 to 2 are left out, since the standard streams may themselves be sockets.
std::vector<int> open_sockets() {
    std::vector<int> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        if (const int fd = std::stoi(entry.path().filename()); entry.is_socket() && fd > 2) {
            sockets.push_back(fd);
        }
    }
    return sockets;
}

/// No file of this process grows past `room` bytes while it lasts, as on a disk that is full.
class FullDisk {
public:
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
    // turns into a failed write that the code under test has to handle. Just the soft limit is
    // lowered, because an ordinary process could not raise the hard one again.
    explicit FullDisk(std::size_t room) : no_signal_(std::signal(SIGXFSZ, SIG_IGN)) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit_), 0);
        const rlimit full{.rlim_cur = room, .rlim_max = limit_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        // The limit goes back first: with the old signal action in place, a write beyond the small
        // limit could still end the process.
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, no_signal_);
    }

private:
    void (*no_signal_)(int);
    rlimit limit_{};
};

struct TwoDevices : testing::Test {
    void SetUp() override { ASSERT_TRUE(lan.join()); }

    // The state must be Sent as soon as send() returns, so a session has to exist already.
    // Delivered follows once the other side has acknowledged the post.
    bool is_delivered(Device& from, const Device& to, const std::string& text = "hi") {
        const MessageId id = from.send(to.id(), text);
        return from.delivery[id] == Sent &&
               lan.run_until([&] { return from.delivery[id] == Delivered; });
    }

    /// Starts a file that is far from done when this returns.
    BlobId start_large_file() {
        // has_blob() is asked first because file_size() throws when there is no file. A size above
        // zero shows that content has begun to arrive, not just the offer.
        const BlobId blob = ann.send_file(bob.id(), noise(4 << 20));
        EXPECT_TRUE(lan.run_until([&] {
            return bob.blobs.has_blob(blob) &&
                   std::filesystem::file_size(bob.blobs.blob_path(blob));
        }));
        return blob;
    }

    Lan lan;
    // Tests keep using these references after they add a third device, so the container in Lan
    // must not move its elements when it grows.
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
};

TEST(Lan, ThreeDevicesEndWithOneSessionForEachPairAndLoseNone) {
    // The test process may have been started with sockets of its own, so they are counted before
    // and subtracted.
    const std::size_t inherited = open_sockets().size();
    Lan lan;
    for (const char* name : {"Ann", "Bob", "Cy"}) {
        lan.add(name);
    }
    ASSERT_TRUE(lan.join());
    lan.run_for(Seconds(40));

    // A beacon socket and a listener for each device, and two ends for each pair.
    EXPECT_EQ(open_sockets().size() - inherited, 3 * 2 + 3 * 2);
    for (const Device& device : lan.devices) {
        EXPECT_EQ(device.logged("Lost connection"), 0);
        EXPECT_EQ(device.peers.front().state, PeerState::Self);
        EXPECT_THAT(device.log.back(), testing::HasSubstr("discovered=2 sessions=2"));
    }
    const Device& bob = lan.devices[1];
    const auto row = std::ranges::find(lan.devices[0].peers, bob.id(), &PeerSummary::id);
    EXPECT_EQ(row->name, "Bob");
    EXPECT_EQ(row->verified_fingerprint, bob.fingerprint());
    EXPECT_EQ(row->public_key, security::hex_encode(bob.identity.device().public_key));
}

TEST(Lan, DevicesThatDialEachOtherAtOnceAgreeOnOneConnectionAndLoseNoMessage) {
    // Each bit of the pattern says who runs next, so the two handshakes overlap in every way.
    Lan lan;
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
    ann.trust(bob);
    bob.trust(ann);
    // On another machine, the peer may also run at the very moment when a duplicate is closed.
    Device& lower = ann.id() < bob.id() ? ann : bob;
    Device& higher = ann.id() < bob.id() ? bob : ann;
    // The callback runs inside a tick of the lower device, so the higher one is ticked in the
    // middle of its peer's work. Zero seconds pass; it just handles what is waiting.
    lower.on_report = [&] {
        if (!lower.log.empty() && lower.log.back().ends_with("reason=duplicate_resolved")) {
            higher.transport->tick(Seconds(0));
        }
    };
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        SCOPED_TRACE(pattern);
        for (Device& device : lan.devices) {
            // Stopping comes before clearing, so that nothing logged while the old session ends is
            // counted in this round.
            device.transport->stop();
            device.log.clear();
            device.received.clear();
            device.start();
        }
        for (Device& device : lan.devices) {
            // Sent by hand, the beacons tell both devices of each other before the first step, so
            // that both have a reason to dial.
            broadcast_datagram(encode_beacon({device.id(), device.name, device.port}));
        }
        std::array<std::vector<std::string>, 2> sent;
        for (unsigned step = 0; step < 24; ++step) {
            // Pattern 5 is binary 101, so the first eight turns are 1, 0, 1, 0, 0, 0, 0, 0. From
            // step 8 on, the devices alternate, which lets every pattern finish its handshakes.
            const unsigned turn = (step < 8 ? pattern >> step : step) & 1;
            Device& device = lan.devices[turn];
            device.transport->tick(kFrame);
            const std::string text = std::to_string(step);
            // Posts refused before there is a session are not expected to arrive. Those reported
            // as Sent must all do so, in order and once, even when their connection turns out to
            // be the duplicate.
            if (device.delivery[device.send(lan.devices[1 - turn].id(), text)] == Sent) {
                sent.at(turn).push_back(text);
            }
        }
        lan.run_for(Seconds(1));

        // Two empty lists would be equal too, so each side must have sent something for the
        // comparison to prove anything.
        ASSERT_FALSE(sent[0].empty() || sent[1].empty());
        ASSERT_EQ(bob.received, sent[0]);
        ASSERT_EQ(ann.received, sent[1]);
        EXPECT_EQ(ann.logged("Lost connection") + bob.logged("Lost connection"), 0);
    }
}

TEST(Lan, SocketsAreCloseOnExecAndMayHaveHighNumbers) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The soft limit is often 1024, which would stop the loop below before it has used up the low
    // numbers. A process may raise it up to the hard limit without privileges.
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<UniqueFd> low;
    // open() returns the lowest free number, so once it returns 1024 all the lower ones are taken
    // and later sockets must lie above. That is beyond what select() can watch with its usual
    // FD_SETSIZE. A failed open gives no descriptor and ends the test at the assertion.
    while (low.emplace_back(open_file("/dev/null", O_RDONLY)).get() < 1024) {
        ASSERT_TRUE(low.back());
    }
    Lan lan;
    lan.add("Ann");
    lan.add("Bob");
    ASSERT_TRUE(lan.join());

    std::vector<int> ours = open_sockets();
    std::erase_if(ours, [](int fd) { return fd <= 1024; });
    // Six are a beacon socket and a listener for both devices, plus the two ends of their session.
    EXPECT_GE(ours.size(), 6);
    for (const int fd : ours) {
        EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
    }
}

TEST(Lan, WithoutTheDiscoveryPortADeviceStillAcceptsSessions) {
    // This socket sets no reuse option, so the kernel refuses the port to others even if they ask
    // to share it. It must be bound before the device is added.
    const UniqueFd squatter(socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in any{.sin_family = AF_INET, .sin_port = htons(kDiscoveryPort)};
    ASSERT_EQ(bind(squatter.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    Lan lan;
    const Device& ann = lan.add("Ann");
    const TestIdentity visitor;
    // The visitor connects to the listener directly, so the session needs no beacon from either
    // side.
    RawPeer peer(lan, ann, visitor);
    peer.shake_hands();
    peer.sync();

    EXPECT_EQ(ann.logged("UDP discovery bind failed on port 43890."), 1);
    EXPECT_EQ(ann.logged("Connected to raw."), 1);
}

TEST(Lan, DialsNeitherABlockedAnnouncementNorOnBehalfOfAVanishedOne) {
    Lan lan;
    Device& ann = lan.add("Ann");
    // Nobody accepts on this listener, but the kernel still completes connections to it. A dial
    // therefore succeeds and then waits for an answer that never comes.
    const UniqueFd mute = net::listen_on(0);
    ann.trust_store.upsert({.identity_key = "0b:ad", .trust_state = security::TrustState::Blocked});
    broadcast_datagram(encode_beacon({NodeId{5}, "Eve", net::local_port(mute), 7, "0b:ad"}));
    broadcast_datagram(encode_beacon({NodeId{6}, "Portless", 0}));
    broadcast_datagram(encode_beacon({NodeId{7}, "Mute", net::local_port(mute)}));

    // The beacons are sent once, so Mute drops out of discovery while its handshake is pending,
    // and the dial is given up as an orphan.
    ASSERT_TRUE(lan.run_until([&] { return ann.logged("session_closed reason=orphan_preauth"); }));
    // The one dial is Mute's: Eve is blocked by her key, and port 0 cannot be dialled.
    EXPECT_EQ(ann.logged("connecting to"), 1);
    EXPECT_GT(ann.logged("connection_prefilter peer=Eve action=skip reason=blocked"), 0);
}

TEST_F(TwoDevices, WhatIsMeantForOnePeerGoesToNoOther) {
    Device& cy = lan.add("Cy");
    ASSERT_TRUE(lan.join());
    ann.transport->send_ephemeral(TypingStartEvent{ann.id(), conversation_with(bob.id()), "Ann"});
    ann.transport->send_ephemeral(TypingStopEvent{ann.id(), conversation_with(bob.id())});
    ASSERT_TRUE(is_delivered(ann, bob, "für Bob\nallein"));
    // This post is sent to Cy last. A typing event misdirected to Cy would have gone ahead of it
    // on the same session and would show by now.
    ASSERT_TRUE(is_delivered(ann, cy, "for Cy"));

    EXPECT_THAT(bob.received, ElementsAre("für Bob\nallein"));
    EXPECT_THAT(bob.typing, ElementsAre("Ann", ""));
    EXPECT_THAT(cy.received, ElementsAre("for Cy"));
    EXPECT_THAT(cy.typing, IsEmpty());
}

TEST_F(TwoDevices, PostsThatTheReceiverCouldNotKeepAreNotAcknowledgedAndAreTakenWhenTheyComeAgain) {
    std::vector<Message> posts;
    for (const char* text : {"kept at last", "and this", "and that"}) {
        posts.push_back({.id = random_id<MessageId>(),
                         .conversation = conversation_with(bob.id()),
                         .sender = ann.id(),
                         .parts = {TextPart{text}}});
    }
    const auto send_all = [&] {
        for (const Message& post : posts) {
            // The old state is erased so that the wait further down cannot be satisfied by a
            // Delivered from the round before.
            ann.delivery.erase(post.id);
            ann.transport->send_message(post);
        }
    };
    bob.keeps_posts = false;
    send_all();
    lan.run_for(Seconds(1));
    EXPECT_THAT(bob.batches, Contains(Gt(1u)));  // so that the refusal is one for several
    EXPECT_THAT(ann.acknowledged, IsEmpty());

    bob.keeps_posts = true;
    // The first round stores the posts. In the second they are repeats, which are acknowledged
    // again but not received again, hence three texts and two acknowledgements for each post.
    for (int repeat = 0; repeat < 2; ++repeat) {
        send_all();
        ASSERT_TRUE(lan.run_until([&] {
            return std::ranges::all_of(
                posts, [&](const Message& post) { return ann.delivery[post.id] == Delivered; });
        }));
    }
    EXPECT_THAT(bob.received, ElementsAre("kept at last", "and this", "and that"));
    EXPECT_THAT(ann.acknowledged, Each(Pair(testing::_, 2)));
}

TEST_F(TwoDevices, APostThatTheReceiverCouldNotKeepComesAgainOnTheSameSessionOnceThereIsRoom) {
    const int sessions = ann.logged("Connected to");
    bob.keeps_posts = false;
    const MessageId id = ann.send(bob.id(), "kept at last");
    lan.run_for(Seconds(90));  // refused again and again, until the wait is at its longest
    EXPECT_EQ(ann.delivery[id], Sent);
    EXPECT_THAT(bob.batches.size(), Gt(3u));

    bob.keeps_posts = true;
    // The wait between tries ends at a minute, so 61 s are sure to contain one more try, whenever
    // the last one was.
    lan.run_for(Seconds(61));
    EXPECT_EQ(ann.delivery[id], Delivered);
    EXPECT_THAT(bob.received, ElementsAre("kept at last"));
    EXPECT_EQ(ann.logged("Connected to"), sessions);

    lan.run_for(Seconds(61));  // acknowledged, it is sent no more
    EXPECT_THAT(ann.acknowledged, ElementsAre(Pair(id, 1)));
}

TEST_F(TwoDevices, APostThatWasNotAcknowledgedGoesAgainWithTheNextSession) {
    bob.keeps_posts = false;
    const MessageId id = ann.send(bob.id(), "across sessions");
    lan.run_for(Seconds(1));
    bob.keeps_posts = true;
    // Counting the refused batches first lets the end of the test tell one immediate resend from
    // several tries.
    const std::size_t refused = bob.batches.size();
    bob.transport->stop();
    bob.start();
    ASSERT_TRUE(lan.run_until([&] { return ann.delivery[id] == Delivered; }));
    EXPECT_THAT(bob.received, ElementsAre("across sessions"));
    EXPECT_EQ(bob.batches.size(), refused + 1);  // at once, not after a wait
}

TEST_F(TwoDevices, NothingIsSentWithoutItsPermission) {
    // trust() replaces what was granted before instead of adding to it: with files allowed, chat
    // fails, and after the next call it is the other way round.
    ann.trust(bob, PermissionMask::FileTransfer);
    ann.transport->send_ephemeral(TypingStartEvent{ann.id(), conversation_with(bob.id()), "Ann"});
    EXPECT_EQ(ann.delivery[ann.send(bob.id(), "secret")], Failed);

    ann.trust(bob, PermissionMask::Chat);
    EXPECT_THAT(ann.outcomes[ann.send_file(bob.id(), "secret")], ElementsAre("not_permitted"));
    EXPECT_THAT(ann.outcomes[ann.send_file(NodeId{5}, "x")], ElementsAre("peer_not_connected"));

    ASSERT_TRUE(is_delivered(ann, bob));
    // send_file() also posts a message, which arrives as "a file" because chat is allowed by then.
    // The content is not even offered, and "secret" from before is not sent later.
    EXPECT_THAT(bob.received, ElementsAre("a file", "hi"));
    EXPECT_THAT(bob.typing, IsEmpty());
    EXPECT_EQ(bob.logged("blob offer"), 0);
}

TEST_F(TwoDevices, APostThatIsTooLargeFailsAndSparesTheSession) {
    // The size of a post with empty text is what the encoding adds. Each 'x' adds one byte, so a
    // text of `size - framing` gives a payload of exactly `size`, as long as the ids are the same.
    const std::size_t framing =
        encode_chat_post(
            {.msg_id = MessageId{7}, .conv_id = conversation_with(bob.id()), .parts = {TextPart{}}})
            .size();
    const auto post_of_size = [&](std::size_t size) {
        ann.transport->send_message({.id = MessageId{7},
                                     .conversation = conversation_with(bob.id()),
                                     .sender = ann.id(),
                                     .parts = {TextPart{std::string(size - framing, 'x')}}});
        return ann.delivery[MessageId{7}];
    };
    // One byte above the limit fails at once on the sender's side, while the limit itself still
    // passes. The receiver never sees the larger post, so its session lives on.
    EXPECT_EQ(post_of_size(kMaxSealedPayloadSize + 1), Failed);
    EXPECT_EQ(post_of_size(kMaxSealedPayloadSize), Sent);
    EXPECT_TRUE(lan.run_until([&] { return ann.delivery[MessageId{7}] == Delivered; }));
    EXPECT_EQ(bob.logged("Lost connection"), 0);
}

TEST_F(TwoDevices, FilesOfEverySizeArriveIdenticalEvenAllAtOnce) {
    std::map<BlobId, std::string> files;
    // An empty file has no content to wait for and must still complete. 196608 is four times
    // 49152, and 196609 goes one byte beyond it.
    for (const std::size_t size : {0, 1, 49152, 196608, 196609, 16 << 20}) {
        const std::string content = noise(size);
        files[ann.send_file(bob.id(), content)] = content;
    }
    // It is not in `files`, which is why the wait below asks for one outcome more than there are
    // files.
    const BlobId too_large = ann.send_file(bob.id(), std::string(kMaxBlobSize + 1, 'x'));
    ASSERT_TRUE(lan.run_until([&] { return bob.outcomes.size() == files.size() + 1; }));

    for (const auto& [blob, content] : files) {
        EXPECT_THAT(ann.outcomes[blob], ElementsAre("complete"));
        EXPECT_THAT(bob.outcomes[blob], ElementsAre("complete"));
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of
        // noise.
        EXPECT_TRUE(read_file(bob.blobs.blob_path(blob)) == content) << content.size();
    }
    EXPECT_THAT(ann.outcomes[too_large], ElementsAre("rejected: too_large"));
    EXPECT_THAT(bob.outcomes[too_large], ElementsAre("too_large"));
}

TEST_F(TwoDevices, AnUploadWaitsForItsReceiverAndSurvivesQuittingOnceItIsDone) {
    const std::string content = noise(kMaxBlobSize);
    const BlobId blob = ann.send_file(bob.id(), content);
    ASSERT_TRUE(lan.run_until([&] { return ann.logged("upload accepted"); }));
    // Ann alone runs here. With Bob not reading, the connection takes no more data after a while,
    // so she must not report the upload as done, however often she ticks.
    for (int tick = 0; tick < 200; ++tick) {
        ann.transport->tick(Seconds(0));
    }
    // The whole map is checked, since `outcomes[blob]` would itself insert an entry and the map
    // would no longer be empty.
    ASSERT_THAT(ann.outcomes, IsEmpty());

    ASSERT_TRUE(lan.run_until([&] { return !ann.outcomes.empty(); }));
    ann.transport->stop();
    ASSERT_TRUE(lan.run_until([&] { return !bob.outcomes.empty(); }));
    EXPECT_TRUE(read_file(bob.blobs.blob_path(blob)) == content);
}

TEST_F(TwoDevices, AFileThatTheReceiverCannotStoreFailsOnBothSides) {
    const std::size_t room = 2 * TransferManager::kChunkSize;
    // Small enough for the sender to be done before the receiver has written anything.
    const BlobId blob = ann.send_file(bob.id(), noise(room + 1));
    // The limit holds for the whole process, Ann included, so it starts after send_file() has
    // returned. Two chunks fit; the last byte needs a third, whose write fails.
    const FullDisk full(room);

    ASSERT_TRUE(lan.run_until([&] { return ann.outcomes[blob].size() > 1; }));
    // For the sender, "complete" means that everything was sent, not that it was stored, so a
    // later failure at the receiver is reported as a second outcome.
    EXPECT_THAT(ann.outcomes[blob], ElementsAre("complete", "cancelled: write_error"));
    EXPECT_THAT(bob.outcomes[blob], ElementsAre("write_chunk failed"));
    EXPECT_FALSE(std::filesystem::exists(bob.blobs.blob_path(blob)));
}

TEST_F(TwoDevices, AFileShownAsSentArrivesAlthoughTheSenderQuitsAtOnce) {
    const std::string content =
        noise(TransferManager::kChunksPerTick * TransferManager::kChunkSize);
    const BlobId blob = ann.send_file(bob.id(), content);
    ASSERT_TRUE(lan.run_until([&] { return !ann.outcomes[blob].empty(); }));
    // Something for the sender to leave unread.
    bob.send(ann.id(), "bye");
    bob.transport->tick(kFrame);
    // Closing a TCP socket with unread input resets the connection, and a reset can destroy data
    // still on its way. Bob's post lies unread at this moment, so stop() must get the file across
    // all the same.
    ann.transport->stop();

    ASSERT_TRUE(lan.run_until([&] { return !bob.outcomes[blob].empty(); }));
    EXPECT_THAT(bob.outcomes[blob], ElementsAre("complete"));
    EXPECT_TRUE(read_file(bob.blobs.blob_path(blob)) == content);
}

TEST_F(TwoDevices, ALostSessionFailsItsTransfersOnceAndThePeerIsDialledAgain) {
    const BlobId blob = start_large_file();
    bob.transport->disconnect_peer(ann.id());
    ASSERT_TRUE(lan.run_until([&] { return ann.logged("Lost connection to Bob."); }));
    // Either side may be the one to dial, so both logs are added up. The sum must stay the same
    // for a second: a lost peer is not dialled again at once.
    const int dials = ann.logged("connecting to") + bob.logged("connecting to");
    lan.run_for(Seconds(1));
    EXPECT_EQ(ann.logged("connecting to") + bob.logged("connecting to"), dials);

    ASSERT_TRUE(lan.run_until([&] { return ann.is_connected_to(bob); }));
    EXPECT_TRUE(is_delivered(ann, bob));
    // Exactly one outcome, even after the new session: the transfer is neither resumed nor failed
    // a second time, and the partial file is gone.
    EXPECT_THAT(ann.outcomes[blob], ElementsAre("session_lost"));
    EXPECT_THAT(bob.outcomes[blob], ElementsAre("session_lost"));
    EXPECT_FALSE(std::filesystem::exists(bob.blobs.blob_path(blob)));
}

TEST_F(TwoDevices, TakingTheFilePermissionAwayStopsATransfer) {
    const BlobId blob = start_large_file();
    // The permission is taken away in the middle of the transfer, so it has to be checked again
    // after the start. Ann stops by herself and tells Bob why.
    ann.trust(bob, PermissionMask::Chat);
    ASSERT_TRUE(lan.run_until([&] { return !bob.outcomes.empty(); }));
    EXPECT_THAT(ann.outcomes[blob], ElementsAre("not_permitted"));
    EXPECT_THAT(bob.outcomes[blob], ElementsAre("cancelled: not_permitted"));
}

TEST_F(TwoDevices, APeerThatFreezesIsNoticedAndWelcomedBack) {
    ASSERT_TRUE(is_delivered(ann, bob));
    // Just Ann's clock runs, so Bob seems frozen. After 14 s his beacon has expired, which leaves
    // Ann as the one entry in her list, but the session still stands. Two more seconds end it.
    for (int second = 0; second < 14; ++second) {
        ann.transport->tick(Seconds(1));
    }
    EXPECT_EQ(ann.peers.size(), 1);
    EXPECT_EQ(ann.logged("Lost connection"), 0);
    ann.transport->tick(Seconds(2));
    EXPECT_EQ(ann.logged("session_closed reason=keepalive_timeout"), 1);
    EXPECT_EQ(ann.logged("Lost connection to Bob."), 1);
    EXPECT_EQ(ann.delivery[ann.send(bob.id(), "anyone?")], Failed);

    ASSERT_TRUE(lan.join());
    EXPECT_TRUE(is_delivered(bob, ann));
}

TEST_F(TwoDevices, AnyCallbackMayCloseTheSession) {
    // Each round closes it from a later callback of a reconnection, a post and a file both ways.
    for (int victim = 0; victim < 60; ++victim) {
        int reports = 0;
        ann.on_report = [&] {
            if (reports++ == victim) {
                ann.transport->disconnect_peer(bob.id());
            }
        };
        // Ending the session first makes each round pass through a complete reconnection, whose
        // callbacks are then among the possible victims.
        bob.transport->disconnect_peer(ann.id());
        lan.tick();
        lan.tick(kBeaconTime);
        for (int tick = 0; tick < 12; ++tick) {
            lan.tick();
            if (tick == 5) {
                ann.send_file(bob.id(), noise(100'000));
                bob.send_file(ann.id(), noise(100'000));
            }
        }
    }
    // The callback refers to `reports` of the last round, which no longer exists, so it must be
    // gone before the devices run again.
    ann.on_report = nullptr;
    ASSERT_TRUE(lan.join());
    EXPECT_TRUE(is_delivered(ann, bob));
    // However a transfer was cut short, it must report its end once: a second report or a missing
    // one would mislead whoever waits for it.
    for (const auto& [blob, outcomes] : ann.outcomes) {
        EXPECT_EQ(outcomes.size(), 1);
    }
}

}  // namespace
}  // namespace tindral::plugin::parley
