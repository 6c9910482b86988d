#pragma once

#include "parley/net/handshake.hpp"
#include "parley/security/secure_channel.hpp"
#include "parley/support/device.hpp"

namespace tindral::plugin::parley {

/// A peer on a bare socket, which says exactly what the test tells it to. While it waits, it keeps
/// the devices of the LAN running.
class RawPeer {
public:
    /// Dials the device, from an address of this machine. The identity is borrowed.
    RawPeer(Lan& lan, const Device& target, const TestIdentity& identity,
            const std::string& from = "127.0.0.1")
        : RawPeer(lan, target.port, target.id(), identity, from) {}
    /// Dials the node that listens on `port`.
    RawPeer(Lan& lan, std::uint16_t port, NodeId target, const TestIdentity& identity,
            const std::string& from);
    /// Waits for a device to dial the listener.
    RawPeer(Lan& lan, const UniqueFd& listener, const TestIdentity& identity);

    void write(std::string_view bytes);
    /// The next frame, out of its envelope if it has one; nothing once the session has ended.
    std::optional<Frame> read();
    /// Reads until the session ends.
    bool is_dropped();

    /// Plays the initiator up to the last frame, which it returns unsent.
    std::string begin_handshake();
    void shake_hands() { write(begin_handshake()); }

    std::string sealed(const std::string& frame);
    void send(FrameType type, const std::string& payload) {
        write(sealed(build_frame(type, payload)));
    }

    /// Waits until the device has handled all that was written; returns its answers.
    std::vector<Frame> sync();

    LocalDevice self;
    Handshake handshake;

private:
    Lan& lan_;
    NodeId target_{};
    UniqueFd socket_;
    FrameReader reader_;
    security::SecureChannel channel_;
};

/// Broadcasts a datagram on the discovery port.
void broadcast_datagram(std::string_view bytes);

}  // namespace tindral::plugin::parley
