// A device facing a peer that misbehaves, while a good one stays connected.
#include <gmock/gmock.h>

#include <list>

#include "parley/net/chat_session.hpp"
#include "parley/net/socket.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The frame is not sealed. Tests pass it through sealed() to send a proper post, or write it as it
// is to break the protocol.
std::string post(std::uint64_t id, const std::string& text = "hi") {
    return build_frame(FrameType::chat_post,
                       encode_chat_post({.msg_id = MessageId{id}, .parts = {TextPart{text}}}));
}

struct Sessions : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(lan.join());
        // Mallory is trusted from the start, so that a dropped session or a missing post is due to
        // the misbehaviour under test and not to a lack of permission.
        ann.trust(mallory);
    }

    // Runs after each test: whatever Mallory did, Bob's session must still work and must not have
    // been lost and rebuilt in between.
    void TearDown() override {
        const MessageId id = bob.send(ann.id(), "still there?");
        EXPECT_TRUE(lan.run_until([&] { return bob.delivery[id] == DeliveryState::Delivered; }));
        EXPECT_EQ(bob.logged("Lost connection"), 0);
    }

    RawPeer dial() {
        // The log is cleared so that the counts in a test refer to what happens from this
        // connection on.
        ann.log.clear();
        return {lan, ann, mallory};
    }

    Lan lan;
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
    TestIdentity mallory;
};

TEST_F(Sessions, AFalseIntroductionEndsTheHandshake) {
    // Each case spoils one field: a key that is one hex digit short, a nonce with a character that
    // is no hex digit, and a well-formed fingerprint that belongs to another device.
    const std::vector<std::pair<std::function<void(AuthHelloPayload&)>, const char*>> cases{
        {[](auto& hello) { hello.pk.pop_back(); }, "reason=decode_failed"},
        {[](auto& hello) { hello.nonce[9] = 'g'; }, "reason=pubkey_hex_decode_failed"},
        {[&](auto& hello) { hello.fp = bob.fingerprint(); },
         "reason=fingerprint_hex_decode_failed"},
    };
    for (const auto& [falsify, reason] : cases) {
        RawPeer peer = dial();
        // Starting from a valid introduction and changing one field makes sure that the logged
        // reason comes from that field.
        AuthHelloPayload hello = decode_auth_hello(*peer.handshake.make_hello(peer.self)).value();
        falsify(hello);
        peer.write(build_frame(FrameType::auth_hello, encode_auth_hello(hello)));
        EXPECT_TRUE(peer.is_dropped());
        EXPECT_EQ(ann.logged(reason), 1) << reason;
    }
}

TEST_F(Sessions, AHandshakeThatFindsTheKeyringLockedSaysSoAtOnce) {
    // Without its stored seed, the device cannot prove who it is. It has to end the handshake when
    // the introduction arrives and not leave the peer waiting for a timeout.
    ann.host.services.vault->erase({"peer-security", "device_seed"});
    RawPeer peer = dial();
    peer.write(build_frame(FrameType::auth_hello, *peer.handshake.make_hello(peer.self)));
    EXPECT_TRUE(peer.is_dropped());
    EXPECT_EQ(ann.logged("auth_failed reason=identity_unavailable"), 1);
}

TEST_F(Sessions, AKeyThatMakesTheSharedSecretZeroEndsTheHandshake) {
    RawPeer peer = dial();
    AuthHelloPayload hello = decode_auth_hello(*peer.handshake.make_hello(peer.self)).value();
    hello.epk.assign(hello.epk.size(), '0');
    peer.write(build_frame(FrameType::auth_hello, encode_auth_hello(hello)));
    const AuthResponsePayload response = decode_auth_response(peer.read().value().payload).value();

    // The transcript is computed over raw bytes, while the introductions carry them as hex, so
    // both sides are decoded first.
    const auto share_of = [](const AuthIntroduction& side) {
        security::HandshakeShare share;
        EXPECT_TRUE(security::hex_decode(side.nonce, share.nonce) &&
                    security::hex_decode(side.pk, share.identity_key) &&
                    security::hex_decode(side.epk, share.ephemeral_key));
        return share;
    };
    // The signature is genuine and covers the altered introduction and the real response. A bad
    // signature can therefore not be what ends this handshake.
    const auto signature = mallory.identity.sign_auth(
        mallory.client, security::AuthRole::Initiator,
        security::compute_auth_transcript(share_of(hello), share_of(response)));
    peer.write(build_frame(FrameType::auth_complete,
                           encode_auth_complete({security::hex_encode(signature.value())})));

    EXPECT_TRUE(peer.is_dropped());
    for (const char* line :
         {"reason=complete_x25519_zero", "auth failed: X25519 shared secret is zero"}) {
        EXPECT_EQ(ann.logged(line), 1) << line;
    }
    EXPECT_EQ(ann.logged("Connected to"), 0);
}

// The recorded signature covers the response to the first connection. The second connection gets a
// response of its own, so the same bytes no longer match the transcript.
TEST_F(Sessions, ARecordedHandshakeCannotBeReplayed) {
    RawPeer first = dial();
    const std::string hello = *first.handshake.make_hello(first.self);
    first.write(build_frame(FrameType::auth_hello, hello));
    const std::string complete =
        first.handshake.accept_response(first.self, first.read().value().payload, ann.id())->reply;

    RawPeer second = dial();
    second.write(build_frame(FrameType::auth_hello, hello));
    // The fresh response is read and ignored, as someone who just plays back a recording would do.
    second.read();
    second.write(build_frame(FrameType::auth_complete, complete));
    EXPECT_TRUE(second.is_dropped());
    EXPECT_EQ(ann.logged("auth failed: initiator signature verification failed"), 1);
    EXPECT_EQ(ann.logged("Connected to"), 0);
}

TEST_F(Sessions, AResponderMustProveTheIdentityThatWasDialled) {
    const TestIdentity victim;
    const UniqueFd listener = net::listen_on(0);
    // The beacon carries the victim's id but leads to a listener where Mallory answers. Ann and
    // Bob both hear it and may dial in either order, so their logs are added up below.
    broadcast_datagram(encode_beacon({victim.id(), "Vic", net::local_port(listener)}));
    const auto logged = [&](const char* text) { return ann.logged(text) + bob.logged(text); };

    for (const bool with_stolen_key : {false, true}) {
        RawPeer peer(lan, listener, mallory);
        auto response = decode_auth_response(
            *peer.handshake.accept_hello(peer.self, peer.read().value().payload));
        // In the first round, Mallory answers with his own key, which does not belong to the id
        // that was dialled. In the second he shows the victim's key, but the signature is still
        // made with his own, so verification fails.
        if (with_stolen_key) {
            response->pk = security::hex_encode(victim.identity.device().public_key);
            response->fp.clear();
        }
        peer.write(build_frame(FrameType::auth_response, encode_auth_response(*response)));
        EXPECT_FALSE(peer.read());
    }
    EXPECT_EQ(logged("reason=resp_fingerprint_mismatch"), 1);
    EXPECT_EQ(logged("reason=resp_sig_verify_failed"), 1);
    EXPECT_EQ(logged("Connected to raw"), 0);
}

TEST_F(Sessions, ABreachOfTheProtocolCostsThatSession) {
    // Each entry returns the bytes to write after a good handshake, with the reason that must be
    // logged. 65537 is one more than 65536, and frames outside an envelope count as breaches here
    // even if their type is known.
    const std::vector<std::pair<std::function<std::string(RawPeer&)>, const char*>> cases{
        {[](RawPeer&) { return "GET / HTTP/1.1\r\n"; }, "bad_magic"},
        {[](RawPeer&) { return encode_frame_header({.payload_length = 65537}); },
         "oversized_payload"},
        {[](RawPeer&) { return build_frame(FrameType::goodbye); }, "goodbye_received"},
        {[](RawPeer&) { return post(1); }, "goodbye_received"},
        {[](RawPeer&) { return build_frame(FrameType::secure_envelope, "ZR"); },
         "goodbye_received"},
        {[](RawPeer& peer) { return peer.sealed(build_frame(FrameType::ping)); },
         "goodbye_received"},
        {[](RawPeer& peer) {
             const std::string envelope = peer.sealed(build_frame(FrameType::typing_stop, "{}"));
             return envelope + envelope;
         },
         "envelope_auth_failed"},
    };
    for (const auto& [breach, reason] : cases) {
        RawPeer peer = dial();
        peer.shake_hands();
        peer.sync();
        const std::string bytes = breach(peer);
        // A proper post follows directly behind the breach in the same write. It must not be taken
        // any more, which the empty list at the end proves.
        peer.write(bytes + peer.sealed(post(2)));
        EXPECT_TRUE(peer.is_dropped());
        EXPECT_EQ(ann.logged(std::string("session_closed reason=") + reason), 1) << reason;
        EXPECT_EQ(ann.logged("Lost connection"), 1);
    }
    EXPECT_THAT(ann.received, IsEmpty());
    // The one event comes from the last case, where the first copy of the envelope is valid and
    // its repetition is refused.
    EXPECT_EQ(ann.typing.size(), 1);
}

TEST_F(Sessions, APostRightBehindTheHandshakeCountsEvenIfTheNextIsCutOff) {
    {
        // The end of the handshake, a whole post and the first 30 bytes of another go out in one
        // write, and the block then closes the connection. Ann must take in what is complete
        // before she acts on the close.
        RawPeer peer = dial();
        std::string bytes = peer.begin_handshake();
        bytes += peer.sealed(post(1, "whole"));
        peer.write(bytes + peer.sealed(post(2, "cut")).substr(0, 30));
    }
    ASSERT_TRUE(lan.run_until([&] { return ann.logged("Lost connection"); }));
    EXPECT_THAT(ann.received, ElementsAre("whole"));
}

TEST_F(Sessions, ARepeatedPostIsAcknowledgedAgainButPassedOnOnce) {
    RawPeer peer = dial();
    peer.shake_hands();
    // An unknown frame type and a post that cannot be decoded are skipped without an answer and
    // without harm to the session, so the two answers below belong to the two copies of post 1.
    peer.write(build_frame(FrameType{0x7F}, "of a later version"));
    peer.send(FrameType::chat_post, "{nonsense");
    peer.write(peer.sealed(post(1)));
    peer.write(peer.sealed(post(1)));
    EXPECT_EQ(peer.sync().size(), 2);
    EXPECT_EQ(ann.received.size(), 1);

    // These are 1024 further ids, so 1025 have been passed on. Id 2 is still remembered and its
    // repeat is dropped, but id 1 has been forgotten and counts as new, which makes 1026. Id 2
    // must come first, because taking id 1 again could push it out.
    for (std::uint64_t id = 2; id <= 1025; ++id) {
        peer.write(peer.sealed(post(id)));
    }
    peer.write(peer.sealed(post(2)));
    peer.write(peer.sealed(post(1)));
    peer.sync();
    EXPECT_EQ(ann.received.size(), 1026);
}

TEST_F(Sessions, AFloodFromOnePeerLeavesTheOthersServedAndLosesNothing) {
    constexpr std::uint64_t kFlood = 3000;
    RawPeer peer = dial();
    peer.shake_hands();
    std::string flood;
    for (std::uint64_t id = 1; id <= kFlood; ++id) {
        flood += peer.sealed(post(id, "flood"));
    }
    // The whole flood is written before Bob sends anything. His post must arrive before half of it
    // has been taken, so the work for one peer has to be limited per turn.
    peer.write(flood);
    bob.send(ann.id(), "still there?");
    ASSERT_TRUE(lan.run_until([&] { return std::ranges::count(ann.received, "still there?"); }));
    EXPECT_LT(std::ranges::count(ann.received, "flood"), kFlood / 2) << "the flood waits its turn";

    peer.sync();
    // Waiting its turn must not mean being dropped: after the sync, all 3000 have arrived.
    EXPECT_EQ(std::ranges::count(ann.received, "flood"), kFlood);
}

TEST_F(Sessions, FramesWithoutTheirPermissionAreDroppedUnanswered) {
    RawPeer peer = dial();
    peer.shake_hands();
    // With everything allowed, the post and the file offer get an answer each and the typing event
    // none, so the number of answers shows what was let through: 0 without trust, 1 with chat, 2
    // with all.
    const auto answers_to_everything = [&](std::uint64_t id) {
        peer.write(peer.sealed(post(id)));
        peer.send(FrameType::typing_start, "{}");
        peer.send(FrameType::blob_offer, encode_blob_offer({MessageId{id}, {}, BlobId{id}}));
        return peer.sync().size();
    };
    // The session stays open while the trust is withdrawn, so permissions must be looked up for
    // each frame and not just once at the handshake.
    ann.trust_store.remove(security::IdentityKind::DeviceKey, mallory.fingerprint());
    EXPECT_EQ(answers_to_everything(1), 0);
    EXPECT_THAT(ann.typing, IsEmpty());
    ann.trust(mallory, security::PermissionMask::Chat);
    EXPECT_EQ(answers_to_everything(2), 1);
    ann.trust(mallory);
    EXPECT_EQ(answers_to_everything(3), 2);
    EXPECT_EQ(ann.received.size(), 2);
}

TEST_F(Sessions, ASecondConnectionOfAConnectedPeerIsNoLoss) {
    RawPeer twin(lan, ann, mallory);
    twin.shake_hands();
    twin.sync();
    RawPeer second = dial();
    second.shake_hands();
    ASSERT_TRUE(lan.run_until([&] { return ann.logged("reason=duplicate_resolved"); }));

    // Which connection stays is decided by the ids, so the test must allow for both: with Ann's id
    // the lower, the older one survives, otherwise the newer.
    EXPECT_TRUE((ann.id() < mallory.id() ? second : twin).is_dropped());
    EXPECT_EQ(ann.logged("Lost connection"), 0);
    EXPECT_EQ(ann.delivery[ann.send(mallory.id(), "hi")], DeliveryState::Sent);
}

TEST_F(Sessions, EveryPostWithoutAnAnswerAndOnlySuchIsRepeatedOnANewConnection) {
    RawPeer first = dial();
    first.shake_hands();
    first.sync();
    const MessageId old = ann.send(mallory.id(), "old");
    lan.run_for(Seconds(3));
    const MessageId answered = ann.send(mallory.id(), "answered");
    const MessageId recent = ann.send(mallory.id(), "recent");
    first.send(FrameType::chat_ack, encode_chat_ack({answered}));
    // The sync makes sure that Ann has handled the acknowledgement before the connection is
    // closed. Otherwise the answered post might be repeated too.
    first.sync();
    ann.transport->disconnect_peer(mallory.id());

    RawPeer second = dial();
    second.shake_hands();
    std::vector<MessageId> repeated;
    // Decoding every frame as a post also checks that nothing but posts comes with the new
    // session.
    for (const Frame& frame : second.sync()) {
        repeated.push_back(decode_chat_post(frame.payload).value().msg_id);
    }
    EXPECT_THAT(repeated, testing::ElementsAre(old, recent));
}

TEST_F(Sessions, APeerThatNeverReadsIsDroppedOnceItsQueueIsFull) {
    RawPeer peer = dial();
    peer.shake_hands();
    peer.sync();
    const std::string text(60'000, 'x');
    std::size_t accepted = 0;
    // The peer never reads, so the system's socket buffers fill first and then Ann's own queue.
    // The bound of four times the queue leaves room for those buffers and keeps a missing limit
    // from looping forever. No time passes, so no timeout can end the session instead.
    while (ann.delivery[ann.send(mallory.id(), text)] == DeliveryState::Sent) {
        ASSERT_LT(accepted += text.size(), 4 * ChatSessionManager::kMaxQueuedBytes);
        lan.tick(Seconds(0));
    }
    // The refusal is reported to the sender of the post at once, and the session itself is closed
    // by the next tick.
    lan.tick();
    EXPECT_EQ(ann.logged("session_closed reason=write_error"), 1);
}

TEST_F(Sessions, WritingToAConnectionThatWasResetRaisesNoSignal) {
    {
        RawPeer peer = dial();
        peer.shake_hands();
        peer.sync();
        ann.send(mallory.id(), "left unread, which makes the close a reset");
        lan.tick();
    }
    // Writing to a connection that was reset raises SIGPIPE, which ends a process by default. This
    // test would then die here and not fail.
    ann.send(mallory.id(), "too late");
    EXPECT_TRUE(lan.run_until([&] { return ann.logged("Lost connection"); }));
}

TEST_F(Sessions, ATrickleOfBytesDoesNotProlongAHandshake) {
    RawPeer peer = dial();
    // The header promises 1000 bytes, so the frame stays incomplete however many single bytes
    // follow.
    peer.write(encode_frame_header({.type = FrameType::auth_hello, .payload_length = 1000}));
    for (int second = 1; second <= 16; ++second) {
        EXPECT_EQ(ann.logged("auth_timeout"), second == 16 ? 1 : 0) << second;
        peer.write("{");
        // The checks come before the time passes: at 15, 14 s have gone by and the handshake is
        // still open. The double step then skips 15 s, so the check at 16 sees 16 s and the
        // timeout.
        lan.run_for(Seconds(second == 15 ? 2 : 1));
    }
}

TEST_F(Sessions, IdleConnectionsAreBoundedAndKeepNobodyOut) {
    // A list never moves its elements, so the open connections stay in place while others are
    // added.
    std::list<RawPeer> idlers;
    const auto idle = [&](int count) {
        for (int index = 0; index < count; ++index) {
            idlers.emplace_back(lan, ann, mallory, stranger_address(index % 8));
        }
    };
    idle(ChatSessionManager::kMaxHandshakes);
    // Six seconds are too few for the handshake timeout, so the idlers dropped further down have
    // been displaced by newcomers.
    lan.run_for(Seconds(6));
    // Each newcomer takes the place of the oldest from its own address; the first such line is
    // written, and the others, from whatever address, are folded into a summary.
    idle(10);
    ASSERT_TRUE(lan.run_until([&] { return idlers.front().is_dropped(); }));
    lan.run_for(Seconds(1));
    EXPECT_EQ(ann.logged("reason=handshake_limit"), 1);

    // With every place taken by idlers, a peer that does finish its handshake must still get in
    // and be served.
    RawPeer peer = dial();
    peer.shake_hands();
    peer.write(peer.sealed(post(1)));
    EXPECT_EQ(peer.sync().size(), 1);
}

TEST_F(Sessions, InventedDevicesGetABoundedNumberOfDials) {
    const UniqueFd mute = net::listen_on(0);
    ann.log.clear();
    // The system's own count of outgoing connections is used, since the log folds repeated lines
    // and would show too few dials.
    const long opens = tcp_active_opens();
    for (std::uint64_t id = 1; id <= ChatSessionManager::kMaxHandshakes + 10; ++id) {
        // Node ids from the range in which inbound connections are numbered.
        const NodeId invented{0xffffffff00000000 + id};
        broadcast_datagram_from(stranger_address(static_cast<int>(id % 8)),
                                encode_beacon({invented, "fake", net::local_port(mute)}));
        lan.tick(Seconds(0));
    }
    // Ann and Bob each hear them all.
    EXPECT_EQ(tcp_active_opens() - opens, 2 * ChatSessionManager::kMaxHandshakes);
    // What invented devices make us log is folded: at most the first line shows.
    EXPECT_LE(ann.logged("connecting to"), 1);

    // Dials that lead nowhere must not take the place of a real peer that connects from outside.
    RawPeer peer = dial();
    peer.shake_hands();
    peer.sync();
    EXPECT_EQ(ann.logged("Connected to raw."), 1);
}

}  // namespace
}  // namespace tindral::plugin::parley
