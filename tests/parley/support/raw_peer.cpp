#include "parley/support/raw_peer.hpp"

#include <gtest/gtest.h>

#include "parley/net/socket.hpp"
#include "parley/protocol/envelope.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {

using Status = net::Transferred::Status;

RawPeer::RawPeer(Lan& lan, std::uint16_t port, NodeId target, const TestIdentity& identity,
                 const std::string& from)
    : self{&identity.identity, identity.client, "raw"},
      lan_(lan),
      target_(target),
      socket_(connect_from(from, port)) {
    lan.tick();
}

RawPeer::RawPeer(Lan& lan, const UniqueFd& listener, const TestIdentity& identity)
    : self{&identity.identity, identity.client, "raw"}, lan_(lan) {
    EXPECT_TRUE(lan.run_until([&] {
        std::optional<net::Connection> connection = net::accept_from(listener);
        socket_ = connection ? std::move(connection->socket) : UniqueFd();
        return connection.has_value();
    }));
}

void RawPeer::write(std::string_view bytes) {
    const auto finished = [&] {
        const auto [count, status] = net::send_some(socket_, bytes);
        bytes.remove_prefix(count);
        return bytes.empty() || status != Status::Open;
    };
    EXPECT_TRUE(finished() || lan_.run_until(finished));
}

std::optional<Frame> RawPeer::read() {
    std::optional<Frame> frame = reader_.next();
    std::string buffer(kMaxPayloadSize, '\0');
    EXPECT_TRUE(frame || lan_.run_until([&] {
        const auto [count, status] = net::receive_some(socket_, buffer);
        reader_.append({buffer.data(), count});
        return (frame = reader_.next()) || status != Status::Open;
    }));
    if (frame && frame->header.type == FrameType::secure_envelope) {
        frame = open_secure_envelope(channel_, frame->payload);
        EXPECT_TRUE(frame);
    }
    return frame;
}

bool RawPeer::is_dropped() {
    // A device pings a session that it keeps, and would time it out in the end.
    std::optional<Frame> frame = read();
    while (frame && frame->header.type != FrameType::ping) {
        frame = read();
    }
    return !frame;
}

std::string RawPeer::begin_handshake() {
    write(build_frame(FrameType::auth_hello, *handshake.make_hello(self)));
    auto agreement = handshake.accept_response(self, read().value().payload, target_);
    channel_.init(std::move(agreement->keys).value());
    return build_frame(FrameType::auth_complete, agreement->reply);
}

std::string RawPeer::sealed(const std::string& frame) {
    return wrap_secure_envelope(channel_, frame);
}

// A device answers a ping at once, but acknowledges posts once it has read its input of the tick;
// so the answer to a second ping comes after all that the first was behind.
std::vector<Frame> RawPeer::sync() {
    std::vector<Frame> answers;
    for (int ping = 0; ping < 2; ++ping) {
        write(build_frame(FrameType::ping));
        for (Frame frame = read().value(); frame.header.type != FrameType::pong;
             frame = read().value()) {
            if (frame.header.type != FrameType::ping) {
                answers.push_back(frame);
            }
        }
    }
    return answers;
}

void broadcast_datagram(std::string_view bytes) {
    net::broadcast(net::open_broadcast_socket(0), kDiscoveryPort, bytes);
}

}  // namespace tindral::plugin::parley
