/*
 * Hashes what both sides sent into one transcript, signs and checks that transcript under a label
 * for the signer's role, and turns the X25519 secret and the transcript into one key per
 * direction. Both sides must pass the shares in the same initiator, responder order: another order
 * gives another transcript, and then neither the signatures nor the keys agree. Joined inputs and
 * intermediate digests are held in Secret, so they are wiped as soon as they go out of scope.
 */
#include "parley/security/peer_handshake.hpp"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace tindral::security {
namespace {

// Every peer must use these very labels. Each is hashed with its terminator.
constexpr char kTranscriptLabel[] = "parley-session1";
constexpr char kResponderLabel[] = "parley-responder1";
constexpr char kInitiatorLabel[] = "parley-initiator1";
constexpr char kInitiatorToResponderLabel[] = "parley-key-i2r-1";
constexpr char kResponderToInitiatorLabel[] = "parley-key-r2i-1";

/// Byte arrays, one behind the other.
template <class... Piece>
auto joined(const Piece&... pieces) {
    // The length is fixed at compile time, so the pieces need no separators: the 17 characters of
    // the responder label, its terminator and a 64-byte transcript give 18 + 64 = 82 bytes.
    Secret<(sizeof(Piece) + ...)> whole;
    std::uint8_t* end = whole.data();
    ((end = std::ranges::copy(pieces, end).out), ...);
    return whole;
}

template <std::size_t N>
Secret<64> sha512(const Secret<N>& input) {
    Secret<64> digest;
    crypto_hash_sha512(digest.data(), input.data(), N);
    return digest;
}

template <std::size_t N>
Secret<32> keyed_blake2b(const SharedSecret& key, const Secret<N>& input) {
    Secret<32> digest;
    // The shared secret is the hash key and the input is the message, so a change in the label or
    // in the transcript gives a different session key.
    crypto_generichash_blake2b(digest.data(), digest.bytes().size(), input.data(), N, key.data(),
                               key.bytes().size());
    return digest;
}

}  // namespace

Transcript compute_auth_transcript(const HandshakeShare& initiator,
                                   const HandshakeShare& responder) {
    // The bytes are copied into the returned Transcript before the temporary digest wipes itself.
    return sha512(joined(kTranscriptLabel, initiator.nonce, responder.nonce, initiator.identity_key,
                         responder.identity_key, initiator.ephemeral_key, responder.ephemeral_key))
        .bytes();
}

Signature sign_auth_initiator(const SigningKey& key, const Transcript& transcript) {
    return ed25519_sign(key, sha512(joined(kInitiatorLabel, transcript)).bytes());
}

Signature sign_auth_responder(const SigningKey& key, const Transcript& transcript) {
    return ed25519_sign(key, sha512(joined(kResponderLabel, transcript)).bytes());
}

bool verify_auth_initiator(const Signature& signature, const PublicKey& signer,
                           const Transcript& transcript) {
    return ed25519_verify(signature, signer, sha512(joined(kInitiatorLabel, transcript)).bytes());
}

bool verify_auth_responder(const Signature& signature, const PublicKey& signer,
                           const Transcript& transcript) {
    return ed25519_verify(signature, signer, sha512(joined(kResponderLabel, transcript)).bytes());
}

PublicKey x25519_public_key(const EphemeralSecret& secret) {
    PublicKey key{};
    crypto_scalarmult_curve25519_base(key.data(), secret.data());
    return key;
}

std::optional<SharedSecret> x25519_shared_secret(const EphemeralSecret& own,
                                                 const PublicKey& peer) {
    SharedSecret secret;
    if (crypto_scalarmult_curve25519(secret.data(), own.data(), peer.data()) != 0) {
        return std::nullopt;
    }
    return secret;
}

SessionKeys derive_session_keys(const SharedSecret& secret, const Transcript& transcript,
                                AuthRole role) {
    // Laid out as the initiator sees it, which sends with the i2r key. The responder swaps the
    // two, so that its recv_key equals the initiator's send_key.
    SessionKeys keys{keyed_blake2b(secret, joined(kInitiatorToResponderLabel, transcript)),
                     keyed_blake2b(secret, joined(kResponderToInitiatorLabel, transcript))};
    if (role == AuthRole::Responder) {
        std::swap(keys.send_key, keys.recv_key);
    }
    return keys;
}

}  // namespace tindral::security
