#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"
#include "parley/net/handshake.hpp"
#include "parley/security/secure_channel.hpp"

namespace tindral::plugin::parley {

enum class PeerSessionState : std::int32_t {
    connecting = 0,
    awaiting_hello = 1,
    awaiting_response = 2,
    awaiting_complete = 3,
    established = 4,
    auth_failed = 5,
    closing = 6,
};

/// What a session is filed under: its peer's node id or, until an inbound peer has proven who it
/// is, a serial number. The two are kept apart because a beacon can claim any node id.
struct SessionKey {
    bool temporary = false;
    std::uint64_t value = 0;

    static SessionKey of(NodeId node) { return {false, value_of(node)}; }

    auto operator<=>(const SessionKey&) const = default;
};

/// One TCP connection.
struct PeerSession {
    SessionKey key;
    UniqueFd socket;  ///< empty once the session is closed
    std::string address;
    std::uint16_t port = 0;
    PeerSessionState state{};
    const char* close_reason = nullptr;  ///< set with the states auth_failed and closing

    std::optional<Handshake> handshake;  ///< dropped with its secret when it ends either way
    std::string pending_hello;
    RemoteDevice peer;  ///< until established, at most the node id that was dialled
    security::SecureChannel channel;

    FrameReader rx_buffer;
    std::string tx_buffer;
    bool ready = false;   ///< the socket had news at the start of this tick
    bool quiet = false;   ///< logs nothing unless it is established: a dial that keeps failing
    bool proven = false;  ///< was established: what is logged about it is not folded
    int frames_left = 0;  ///< of those that this tick handles from the peer

    Seconds created{};
    /// When the handshake's current step began: the connection, or our answer to its hello.
    Seconds step_since{};
    Seconds last_tx{};
    Seconds last_rx{};

    bool is_open() const { return static_cast<bool>(socket); }
    bool is(PeerSessionState wanted) const { return is_open() && state == wanted; }
    bool is_established() const { return is(PeerSessionState::established); }
    bool in_handshake() const { return is_open() && state < PeerSessionState::established; }

    /// Stops all traffic; the end of the tick closes the session.
    void end(const char* reason, PeerSessionState final_state = PeerSessionState::closing) {
        if (close_reason == nullptr) {
            close_reason = reason;
            state = final_state;
            handshake.reset();
        }
    }
};

}  // namespace tindral::plugin::parley
