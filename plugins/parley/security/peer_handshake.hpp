// The cryptography of the session handshake. docs/chat-protocol.md shows how the pieces fit.
#pragma once

#include <optional>

#include "parley/security/peer_crypto.hpp"

namespace tindral::security {

using Nonce = Bytes<32>;
using Transcript = Bytes<64>;
using EphemeralSecret = Secret<32>;
using SharedSecret = Secret<32>;

/// The initiator is the side that opened the connection.
enum class AuthRole { Initiator, Responder };

/// What one side puts into the transcript.
struct HandshakeShare {
    Nonce nonce{};
    PublicKey identity_key{};
    PublicKey ephemeral_key{};
};

struct SessionKeys {
    Secret<32> send_key;
    Secret<32> recv_key;
};

Transcript compute_auth_transcript(const HandshakeShare& initiator,
                                   const HandshakeShare& responder);

// A signature made in one role never verifies in the other.
Signature sign_auth_initiator(const SigningKey& key, const Transcript& transcript);
Signature sign_auth_responder(const SigningKey& key, const Transcript& transcript);
bool verify_auth_initiator(const Signature& signature, const PublicKey& signer,
                           const Transcript& transcript);
bool verify_auth_responder(const Signature& signature, const PublicKey& signer,
                           const Transcript& transcript);

PublicKey x25519_public_key(const EphemeralSecret& secret);
/// Nothing when the peer's key is degenerate, which would make the secret all zeros.
std::optional<SharedSecret> x25519_shared_secret(const EphemeralSecret& own, const PublicKey& peer);

/// Each side's sending key is the other's receiving key.
SessionKeys derive_session_keys(const SharedSecret& secret, const Transcript& transcript,
                                AuthRole role);

}  // namespace tindral::security
