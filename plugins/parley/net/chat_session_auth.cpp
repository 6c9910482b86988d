// Runs a session's Handshake. Each step changes the session first and logs afterwards, since even
// the log callback may close it.
#include "parley/net/chat_session.hpp"
#include "parley/protocol/peer_text.hpp"

namespace tindral::plugin::parley {
namespace {

using enum PeerSessionState;

constexpr std::size_t kLoggedFingerprintLength = 16;

}  // namespace

void ChatSessionManager::send_auth_hello(PeerSession& session) {
    session.state = awaiting_response;
    // Without an identity the session is left to time out, which keeps us from redialling at once.
    if (self_.has_identity()) {
        const auto hello = session.handshake->make_hello(self_);
        if (!hello) {
            return auth_fail(session, hello.error());
        }
        queue_write(session, build_frame(FrameType::auth_hello, *hello));
    }
}

void ChatSessionManager::handle_auth_hello(PeerSession& session, const std::string& payload) {
    const auto response = session.handshake->accept_hello(self_, payload);
    if (!response) {
        // After a fault of our own the peer is kept waiting, or it would redial at once.
        if (response.error().reason == nullptr) {
            session.handshake.emplace();
        } else {
            auth_fail(session, response.error());
        }
        return;
    }
    session.port = session.handshake->peer().tcp_port;
    session.state = awaiting_complete;
    session.step_since = clock_;
    queue_write(session, build_frame(FrameType::auth_response, *response));
}

void ChatSessionManager::handle_auth_response(PeerSession& session, const std::string& payload) {
    auto agreement = session.handshake->accept_response(self_, payload, session.peer.node_id);
    if (!agreement) {
        return auth_fail(session, agreement.error());
    }
    queue_write(session, build_frame(FrameType::auth_complete, agreement->reply));
    establish(session, std::move(agreement->keys), "x25519_zero_shared_secret");
    announce(session);
}

void ChatSessionManager::handle_auth_complete(PeerSession& session, const std::string& payload) {
    auto agreement = session.handshake->accept_complete(payload);
    if (!agreement) {
        return auth_fail(session, agreement.error());
    }
    establish(session, std::move(agreement->keys), "complete_x25519_zero");
}

// A session takes one line when it begins and one when it ends; the steps between are its own.
void ChatSessionManager::establish(PeerSession& session, std::optional<security::SessionKeys> keys,
                                   const char* reason_without_keys) {
    if (!keys) {
        return auth_fail(
            session, {reason_without_keys, "X25519 shared secret is zero (non-contributory peer)"});
    }
    if (!may_establish(session.handshake->peer().node_id)) {
        return auth_fail(session, {"session_rate_limit"});
    }
    session.channel.init(std::move(*keys));
    session.peer = session.handshake->peer();
    session.peer.name = one_line(session.peer.name);
    session.peer.address = session.address;
    session.peer.tcp_port = session.port;
    session.handshake.reset();
    session.state = established;
    session.quiet = false;
    session.proven = true;

    auth_log(session, "established verified_fp=" +
                          session.peer.verified_fingerprint.substr(0, kLoggedFingerprintLength));
}

void ChatSessionManager::announce(const PeerSession& session) {
    if (session.is_established()) {
        announced_.insert(session.peer.node_id);
        emit(callbacks_.on_established, session.peer);
    }
}

void ChatSessionManager::auth_fail(PeerSession& session, const HandshakeFailure& failure) {
    session.end("auth_failed", auth_failed);
    if (failure.reason != nullptr) {
        auth_log(session, std::string("auth_failed reason=") + failure.reason);
    }
    if (failure.report != nullptr) {
        emit(callbacks_.on_auth_failed, failure.report);
    }
}

void ChatSessionManager::auth_log(const PeerSession& session, const std::string& text) const {
    sess_log(session, text);
}

}  // namespace tindral::plugin::parley
