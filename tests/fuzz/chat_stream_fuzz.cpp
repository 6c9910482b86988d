// All that a stranger sends over a connection, whichever side has dialled.
#include <sys/socket.h>

#include "fuzz/fuzz.hpp"
#include "parley/net/chat_session.hpp"
#include "parley/net/socket.hpp"
#include "parley/support/device.hpp"

namespace tindral::test {
namespace {

using namespace plugin::parley;

/// Enough to accept or connect, and to take each step of a handshake.
constexpr int kTicks = 4;

class Victim {
public:
    Victim() {
        sessions_.set_identity(&self_.identity, self_.client);
        sessions_.set_callbacks({.on_established = [](const RemoteDevice&) {
            require(false, "no fixed bytes can finish a handshake");
        }});
        require(sessions_.init(0), "the listener opens");
    }

    void hear_as_responder(std::string_view bytes) {
        hear(net::start_connecting("127.0.0.1", sessions_.actual_tcp_port()), bytes);
    }

    void hear_as_initiator(std::string_view bytes) {
        sessions_.connect_to("127.0.0.1", net::local_port(listener_), kDialled);
        if (std::optional<net::Connection> connection = net::accept_from(listener_)) {
            hear(std::move(connection->socket), bytes);
        }
        sessions_.disconnect(kDialled, "done");
    }

private:
    /// The node of the responder in the corpus, so that its answer gets as far as the signature.
    static constexpr NodeId kDialled{4000448309921619627};

    void hear(UniqueFd socket, std::string_view bytes) {
        for (int tick = 0; tick < kTicks; ++tick) {
            sessions_.tick(kFrame, config_);
            // In two pieces, so that a frame is cut somewhere.
            const std::string_view piece = tick == 0 ? bytes.substr(0, bytes.size() / 2) : bytes;
            bytes.remove_prefix(net::send_some(socket, piece).count);
        }
        // A reset leaves no port behind to wait out its time.
        const linger reset{.l_onoff = 1, .l_linger = 0};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        socket.reset();
        sessions_.tick(kFrame, config_);
    }

    TestIdentity self_;
    ChatRuntimeConfig config_{.username = "victim", .node_id = self_.id()};
    ChatSessionManager sessions_;
    UniqueFd listener_ = net::listen_on(0);
};

}  // namespace

void fuzz_one(const std::string& input) {
    static Victim victim;
    victim.hear_as_responder(input);
    victim.hear_as_initiator(input);
}

}  // namespace tindral::test
