/*
 * Lets two devices prove their identity keys to each other and agree on session keys. Each side
 * sends a share of identity key, nonce and ephemeral key, and signs a transcript of both shares.
 * One step stores the shares and the transcript in the object and the next reads them, so the
 * steps of a side must run in order on the same object. The identity keys sign, while the session
 * keys come from the ephemeral ones.
 */
#include "parley/net/handshake.hpp"

namespace tindral::plugin::parley {
namespace {

using namespace security;

Unexpected<HandshakeFailure> failed(const char* reason = nullptr, const char* report = nullptr) {
    return {{reason, report}};
}

}  // namespace

Handshake::Result<std::string> Handshake::make_hello(const LocalDevice& self) {
    // The identity is tested first because make_own_share dereferences it without a check.
    if (!self.has_identity() || !make_own_share(self)) {
        return failed();
    }
    return encode_auth_hello({introduce(self), self.tcp_port});
}

Handshake::Result<std::string> Handshake::accept_hello(const LocalDevice& self,
                                                       std::string_view payload) {
    const std::optional<AuthHelloPayload> hello = decode_auth_hello(payload);
    if (!hello) {
        return failed("decode_failed");
    }
    if (!self.has_identity()) {
        return failed("identity_unavailable");
    }
    if (!read_peer_share(*hello)) {
        return failed("pubkey_hex_decode_failed");
    }
    if (!claimed_fingerprint_fits()) {
        return failed("fingerprint_hex_decode_failed");
    }
    // Set after read_peer_share, which replaces the whole of peer_ and would wipe the port.
    peer_.tcp_port = hello->tcp_port;
    if (!make_own_share(self)) {
        return failed();
    }
    // The initiator's share goes first on both sides, so accept_response passes its own first. If
    // the orders differed, the transcripts would too, and the signatures would not verify.
    transcript_ = compute_auth_transcript(peer_share_, own_share_);
    // The key is read from the keyring for each signature, and the keyring may have been locked.
    const auto signature = self.identity->sign_auth(self.host, AuthRole::Responder, transcript_);
    if (!signature) {
        return failed("identity_unavailable");
    }
    return encode_auth_response({introduce(self), hex_encode(*signature)});
}

Handshake::Result<Handshake::Agreement> Handshake::accept_response(const LocalDevice& self,
                                                                   std::string_view payload,
                                                                   NodeId expected) {
    const std::optional<AuthResponsePayload> response = decode_auth_response(payload);
    if (!response) {
        return failed("resp_decode_failed");
    }
    if (!read_peer_share(*response)) {
        return failed("resp_pubkey_decode_failed");
    }
    Signature theirs{};
    if (!hex_decode(response->sig, theirs)) {
        return failed("resp_sig_decode_failed");
    }
    // The node id was derived from the key just received, so another device that answers in place
    // of the dialled one is refused even if its own signature is valid.
    if (!claimed_fingerprint_fits() || peer_.node_id != expected) {
        return failed("resp_fingerprint_mismatch");
    }
    transcript_ = compute_auth_transcript(own_share_, peer_share_);
    // Their signature is checked before ours is made, so an unproven responder gets none from us.
    if (!verify_auth_responder(theirs, peer_share_.identity_key, transcript_)) {
        return failed("resp_sig_verify_failed", "responder signature verification failed");
    }
    const auto ours = self.has_identity()
                          ? self.identity->sign_auth(self.host, AuthRole::Initiator, transcript_)
                          : std::nullopt;
    if (!ours) {
        return failed("sign_auth_complete_failed", "failed to sign auth complete");
    }
    // Success can come with empty keys, when there is no shared secret, so the caller has to look
    // at them.
    return Agreement{session_keys(AuthRole::Initiator), encode_auth_complete({hex_encode(*ours)})};
}

Handshake::Result<Handshake::Agreement> Handshake::accept_complete(std::string_view payload) {
    const std::optional<AuthCompletePayload> complete = decode_auth_complete(payload);
    if (!complete) {
        return failed("complete_decode_failed");
    }
    Signature theirs{};
    if (!hex_decode(complete->sig, theirs)) {
        return failed("complete_sig_decode_failed");
    }
    // The key and the transcript are those that accept_hello stored.
    if (!verify_auth_initiator(theirs, peer_share_.identity_key, transcript_)) {
        return failed("complete_sig_verify_failed", "initiator signature verification failed");
    }
    return Agreement{session_keys(AuthRole::Responder)};
}

bool Handshake::make_own_share(const LocalDevice& self) {
    if (!secure_random(own_share_.nonce) || !secure_random(ephemeral_secret_.bytes())) {
        return false;
    }
    own_share_.identity_key = self.identity->device().public_key;
    // Computed from the secret that was filled above, so it cannot come earlier.
    own_share_.ephemeral_key = x25519_public_key(ephemeral_secret_);
    return true;
}

// Reads own_share_, so make_own_share must have succeeded before.
AuthIntroduction Handshake::introduce(const LocalDevice& self) const {
    return {.name = self.name,
            .pk = hex_encode(own_share_.identity_key),
            .nonce = hex_encode(own_share_.nonce),
            .epk = hex_encode(own_share_.ephemeral_key),
            .fp = fingerprint_full(self.identity->device().fingerprint)};
}

bool Handshake::read_peer_share(const AuthIntroduction& introduction) {
    if (!hex_decode(introduction.pk, peer_share_.identity_key) ||
        !hex_decode(introduction.nonce, peer_share_.nonce) ||
        !hex_decode(introduction.epk, peer_share_.ephemeral_key)) {
        return false;
    }
    const PublicKey& key = peer_share_.identity_key;
    // Reached once all three fields have decoded; until then peer_ is untouched. The node id and
    // the verified fingerprint are computed from the key, while the name, the capabilities and the
    // claimed fingerprint are the peer's own words.
    peer_ = {.node_id = NodeId{derive_node_id(key)},
             .name = introduction.name,
             .caps = introduction.caps,
             .claimed_fingerprint = introduction.fp,
             .verified_fingerprint = fingerprint_full(fingerprint_from_public_key(key)),
             .verified_public_key_hex = hex_encode(key)};
    return true;
}

// An empty claim passes, as the verified fingerprint does not depend on it; any other must match
// character for character.
bool Handshake::claimed_fingerprint_fits() const {
    return peer_.claimed_fingerprint.empty() ||
           peer_.claimed_fingerprint == peer_.verified_fingerprint;
}

std::optional<SessionKeys> Handshake::session_keys(AuthRole role) const {
    const auto secret = x25519_shared_secret(ephemeral_secret_, peer_share_.ephemeral_key);
    return secret ? std::optional(derive_session_keys(*secret, transcript_, role)) : std::nullopt;
}

}  // namespace tindral::plugin::parley
