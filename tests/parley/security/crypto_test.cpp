/*
 * Exercises the handshake and the encrypted channel on fixed keys, so that each run gives the same
 * bytes. The fixture plays both ends: it builds two shares, hashes them into a transcript, derives
 * session keys for each role and sets up a sending and a receiving channel. Tests then compare
 * signatures, keys and an envelope with known answers, and try altered, repeated, reordered and
 * misdirected envelopes. The channels count their envelopes, so the order of seal and open calls
 * within a test matters.
 */
#include <gmock/gmock.h>

#include "parley/protocol/chat_protocol.hpp"
#include "parley/protocol/envelope.hpp"

namespace tindral::security {
namespace {

using namespace plugin::parley;

Secret<32> filled(std::uint8_t byte) {
    Secret<32> secret;
    secret.bytes().fill(byte);
    return secret;
}

std::string hex(std::string_view bytes) {
    return hex_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

/// A handshake on fixed inputs.
struct FixedHandshake : testing::Test {
    // Each role joins its own ephemeral secret, 5 or 6, with the other side's public share, and
    // both arrive at the same shared secret. The role then decides which derived key sends and
    // which receives.
    SessionKeys keys(AuthRole role) const {
        const auto secret = role == AuthRole::Initiator
                                ? x25519_shared_secret(filled(5), responder_share.ephemeral_key)
                                : x25519_shared_secret(filled(6), initiator_share.ephemeral_key);
        return derive_session_keys(secret.value(), transcript, role);
    }

    SecureChannel channel(AuthRole role) const {
        SecureChannel made;
        made.init(keys(role));
        return made;
    }

    // Sealing advances the sender's counter, so envelopes must be opened in the order they were
    // sealed. The outer header is cut off because open_secure_envelope takes only what follows it.
    std::string seal(const std::string& frame) {
        return wrap_secure_envelope(sender, frame).substr(kFrameHeaderSize);
    }

    // Members are initialised in the order they are declared, and each group needs the one before:
    // key pairs, shares, transcript, channels. Moving a channel above the transcript would derive
    // its keys from an uninitialised value.
    Ed25519KeyPair initiator = keypair_from_seed(filled(1));
    Ed25519KeyPair responder = keypair_from_seed(filled(2));
    HandshakeShare initiator_share{filled(3).bytes(), initiator.public_key,
                                   x25519_public_key(filled(5))};
    HandshakeShare responder_share{filled(4).bytes(), responder.public_key,
                                   x25519_public_key(filled(6))};
    Transcript transcript = compute_auth_transcript(initiator_share, responder_share);
    SecureChannel sender = channel(AuthRole::Initiator);
    SecureChannel receiver = channel(AuthRole::Responder);
};

// The answers were computed by a separate program on another cryptographic library.
TEST_F(FixedHandshake, GivesTheKnownAnswers) {
    const DeviceIdentity device = make_device_identity(initiator);
    // The node id is the first eight bytes of the fingerprint read as a big-endian number:
    // 4000448309921619627 is 0x3784728ae7309eab. That is why the short fingerprint can be rebuilt
    // from the node id alone.
    EXPECT_EQ(device.node_id, 4000448309921619627U);
    EXPECT_EQ(fingerprint_short(device.fingerprint), "37:84:72:8a:e7:30:9e:ab");
    EXPECT_EQ(fingerprint_of_node(device.node_id), "37:84:72:8a:e7:30:9e:ab");
    EXPECT_THAT(fingerprint_full(device.fingerprint),
                testing::MatchesRegex("37:84:72:8a:e7:30:9e:ab(:[0-9a-f]{2}){24}"));
    EXPECT_EQ(hex_encode(transcript),
              "737dc536ee7a9b5ed25e6c339d39f42f8ad57e031147b46a8a6ec9d7465cc5c4"
              "a5675018c8e80f0b5b775fb259f3fc77f04376e567f02a0f0d2a8bc1afefb883");
    EXPECT_EQ(hex_encode(sign_auth_responder(responder.secret_key, transcript)),
              "d3e3d6c36d57e51de40517e9884ab88e178261174a9111e097ac325a4d746b94"
              "f215ef2db467d9968789f2ab737c73b7963e95d10ba87bfc2ca339f43bd0670b");
    EXPECT_EQ(hex_encode(sign_auth_initiator(initiator.secret_key, transcript)),
              "f1dec9c48d4edbede2128de6efc00e7c3e4d488168dfad8d29543ca054075339"
              "57a3bbe7194e4edddb033bf476101a80b5034c2679b977d8606f7aa2f201a50c");
    EXPECT_EQ(hex_encode(keys(AuthRole::Initiator).send_key.bytes()),
              "80a3ec2c516cab5ea161cb00d89464eb6441f74440dca809ee9601ca9eec9f6c");
    EXPECT_EQ(hex_encode(keys(AuthRole::Initiator).recv_key.bytes()),
              "70725e231600ca158e114402b525d4440d714693899a67c5d7511c48072b9df1");

    const std::string ack = build_frame(FrameType::chat_ack, encode_chat_ack({MessageId{42}}));
    // The result is dropped on purpose: this call uses up the first nonce, so the answer below
    // belongs to the second envelope and would differ if the counter stood still.
    wrap_secure_envelope(sender, ack);
    // The outer length 0x29 is 41: 12 bytes of inner header, readable in the clear, then 13 of
    // encrypted JSON and a 16-byte tag.
    EXPECT_EQ(hex(wrap_secure_envelope(sender, ack)),
              "5a52014000000000000000295a520111000000000000000d"
              "1074eb7432aba685ba21e96d7abc76c0af75e3c0f182cd4bfde596a903");
}

TEST_F(FixedHandshake, ASignatureHoldsForOneRoleKeyAndTranscript) {
    const Signature signature = sign_auth_responder(responder.secret_key, transcript);
    const Transcript mirrored = compute_auth_transcript(responder_share, initiator_share);

    // The valid check comes first; each refusal after it changes one thing, first the role, then
    // the key, then the transcript. The mirrored transcript has the same two shares in the other
    // order.
    EXPECT_TRUE(verify_auth_responder(signature, responder.public_key, transcript));
    EXPECT_FALSE(verify_auth_initiator(signature, responder.public_key, transcript));
    EXPECT_FALSE(verify_auth_responder(signature, initiator.public_key, transcript));
    EXPECT_FALSE(verify_auth_responder(signature, responder.public_key, mirrored));
}

// With such a peer key the X25519 result no longer depends on the private key, so no secret is
// returned and callers must check before deriving session keys.
TEST_F(FixedHandshake, ADegenerateEphemeralKeyGivesNoSecret) {
    EXPECT_FALSE(x25519_shared_secret(filled(5), PublicKey{}));
    EXPECT_FALSE(x25519_shared_secret(filled(5), PublicKey{1}));
}

TEST_F(FixedHandshake, AnAlteredOrCutEnvelopeNeverOpensAndCostsNoNonce) {
    const std::string sealed = seal(build_frame_with_stream(FrameType::chat_post, 9, "hello"));
    for (std::size_t bit = 0; bit < 8 * sealed.size(); ++bit) {
        std::string altered = sealed;
        // The remainder binds before the shift and the shift before the xor: bit 13 flips bit 5 of
        // byte 1. Every byte is covered, so the readable inner header is authenticated too.
        altered[bit / 8] = static_cast<char>(altered[bit / 8] ^ 1 << bit % 8);
        EXPECT_FALSE(open_secure_envelope(receiver, altered)) << bit;
        EXPECT_FALSE(open_secure_envelope(receiver, sealed.substr(0, bit / 8))) << bit;
    }
    // The untouched envelope still opens after all those failures, which shows that a failed
    // attempt leaves the receive counter where it was.
    const Frame frame = open_secure_envelope(receiver, sealed).value();
    EXPECT_EQ(frame.header.stream_id, 9);
    EXPECT_EQ(frame.payload, "hello");
}

TEST_F(FixedHandshake, EnvelopesOpenOnceInOrderAndOnlyAtTheOtherEnd) {
    const std::string first = seal(build_frame(FrameType::typing_stop));
    const std::string second = seal(build_frame(FrameType::typing_stop));

    // The sender's receive key belongs to the other direction, so it can't open what it sealed
    // itself.
    EXPECT_FALSE(open_secure_envelope(sender, first));
    EXPECT_FALSE(open_secure_envelope(receiver, second));
    EXPECT_TRUE(open_secure_envelope(receiver, first));
    EXPECT_FALSE(open_secure_envelope(receiver, first));
    EXPECT_TRUE(open_secure_envelope(receiver, second));
    // This one is properly sealed and next in turn, so it is the frame type that gets it refused.
    EXPECT_FALSE(open_secure_envelope(receiver, seal(build_frame(FrameType::ping))));
}

TEST_F(FixedHandshake, MovingAChannelTakesItsKeysAndCountersAlong) {
    // One exchange moves the counters off their starting value; a moved channel that began again
    // from the start would fail to open the next envelope.
    ASSERT_TRUE(open_secure_envelope(receiver, seal(build_frame(FrameType::chat_ack))));
    const std::string next = seal(build_frame(FrameType::chat_ack));

    SecureChannel moved = std::move(receiver);
    EXPECT_FALSE(receiver.ready());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(open_secure_envelope(moved, next));

    Secret<32> source = filled(7);
    const Secret<32> target = std::move(source);
    // Moving out of a secret must wipe it, or a copy of the key would stay behind in memory.
    EXPECT_EQ(source.bytes(), Bytes<32>{});  // NOLINT(bugprone-use-after-move)
}

TEST(Hex, TakesExactlyTheDigitsWantedInEitherCase) {
    Bytes<3> bytes{};
    ASSERT_TRUE(hex_decode("00ABff", bytes));
    EXPECT_EQ(hex_encode(bytes), "00abff");
    // Three of these have the right length of six and fail on a character: a letter past f, a
    // space and a colon.
    for (const char* text : {"00abf", "00abff0", "00agff", "00 bff", "00:abf", ""}) {
        EXPECT_FALSE(hex_decode(text, bytes)) << text;
    }
}

}  // namespace
}  // namespace tindral::security
