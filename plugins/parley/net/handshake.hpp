#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parley/protocol/chat_protocol.hpp"
#include "parley/security/chat_identity.hpp"
#include "render/expected.hpp"

namespace tindral::plugin::parley {

/// This side of a handshake.
struct LocalDevice {
    const ChatIdentity* identity = nullptr;
    sdk::Host host;
    std::string name;
    std::uint16_t tcp_port = 0;

    bool has_identity() const { return identity != nullptr && identity->available(); }
};

/// The other side. It is proven only once the handshake has succeeded.
struct RemoteDevice {
    NodeId node_id{};
    std::string name;     ///< as its handshake gives it
    std::string address;  ///< where its session comes from
    std::uint32_t caps = 0;
    /// Where it listens: an initiator tells it in its hello, and a responder is where it was
    /// dialled. Known once the session is established.
    std::uint16_t tcp_port = 0;
    std::string claimed_fingerprint;
    std::string verified_fingerprint;
    std::string verified_public_key_hex;
};

struct HandshakeFailure {
    const char* reason = nullptr;  ///< for the session's log line; null for a fault of our own
    const char* report = nullptr;  ///< for the owner, when the cryptography itself failed
};

/// One side's way through the three frames of a handshake, from payload to payload and without a
/// socket. The initiator calls `make_hello` and `accept_response`, the responder `accept_hello`
/// and `accept_complete`.
class Handshake {
public:
    template <class T>
    using Result = Expected<T, HandshakeFailure>;

    /// The signatures were sound.
    struct Agreement {
        std::optional<security::SessionKeys> keys;  ///< none when the shared secret is zero
        std::string reply;                          ///< the initiator's auth_complete payload
    };

    Result<std::string> make_hello(const LocalDevice& self);
    /// Gives the auth_response payload.
    Result<std::string> accept_hello(const LocalDevice& self, std::string_view payload);
    /// `expected` is the device that was dialled.
    Result<Agreement> accept_response(const LocalDevice& self, std::string_view payload,
                                      NodeId expected);
    Result<Agreement> accept_complete(std::string_view payload);

    const RemoteDevice& peer() const { return peer_; }

private:
    bool make_own_share(const LocalDevice& self);
    AuthIntroduction introduce(const LocalDevice& self) const;
    bool read_peer_share(const AuthIntroduction& introduction);
    bool claimed_fingerprint_fits() const;
    std::optional<security::SessionKeys> session_keys(security::AuthRole role) const;

    security::EphemeralSecret ephemeral_secret_;
    security::HandshakeShare own_share_;
    security::HandshakeShare peer_share_;
    security::Transcript transcript_{};
    RemoteDevice peer_;
};

}  // namespace tindral::plugin::parley
