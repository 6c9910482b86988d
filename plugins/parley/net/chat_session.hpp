#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "parley/net/log_fold.hpp"
#include "parley/net/peer_session.hpp"

namespace tindral::plugin::parley {

/// Each may be empty, and each may send on any session or close any.
struct SessionCallbacks {
    /// Also when a new connection takes the place of an established one.
    std::function<void(const RemoteDevice&)> on_established;
    /// The last established session to this node has ended.
    std::function<void(const RemoteDevice&)> on_lost;
    /// An application frame, out of its envelope.
    std::function<void(NodeId, const Frame&)> on_frame;
    std::function<void(const std::string& reason)> on_auth_failed;
    std::function<void(const std::string&)> on_log;
    /// Whether the user trusts an established peer; one that is not may make way for a newcomer.
    std::function<bool(const RemoteDevice&)> is_trusted;
};

/// The TCP side of the chat: a listener, and at most one authenticated, encrypted session to each
/// peer. Sending only queues; all I/O happens in `tick`, which never waits.
class ChatSessionManager {
public:
    /// In each direction. A further inbound one ends the oldest, so idlers cannot keep a peer out.
    static constexpr std::size_t kMaxHandshakes = 64;
    /// Anybody can make keys, and the descriptors are the host's. A newcomer takes the place of
    /// the oldest session with a peer that is not trusted, from its own address once that has
    /// its share.
    static constexpr std::size_t kMaxSessions = 512;
    static constexpr std::size_t kMaxSessionsPerAddress = kMaxSessions / 8;
    static constexpr std::size_t kMaxHandshakesPerAddress = kMaxHandshakes / 8;
    /// A key that reconnects in a loop waits; a device that comes and goes does not.
    static constexpr std::size_t kMaxSessionsPerPeerPerMinute = 8;
    /// The handshakes that an address may begin at once, and per second after that.
    static constexpr double kHelloBurst = 16;
    static constexpr double kHellosPerSecond = 4;
    /// A peer that lets more than this pile up loses its session.
    static constexpr std::size_t kMaxQueuedBytes = 4 << 20;

    /// Port 0 lets the system choose.
    bool init(std::uint16_t port);
    /// Hands what is queued to the system, waiting a moment at most, and closes everything without
    /// a callback.
    void shutdown();

    void set_callbacks(SessionCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    /// The identity is borrowed. Without one no handshake succeeds.
    void set_identity(const ChatIdentity* identity, const sdk::Host& host);

    void tick(Seconds dt, const ChatRuntimeConfig& config);

    std::uint16_t actual_tcp_port() const { return self_.tcp_port; }
    /// In any state. An inbound session counts once its peer is proven.
    bool has_session(NodeId node) const { return sessions_.contains(SessionKey::of(node)); }
    bool is_connected(NodeId node) const { return verified_peer(node) != nullptr; }
    std::size_t connected_count() const;
    /// Null without an established session.
    const RemoteDevice* verified_peer(NodeId node) const;
    std::size_t queued_bytes(NodeId node) const;

    /// Whether a dial may start now.
    bool can_connect() const;
    /// Does nothing when there is a session to the node already, or no room for one. A quiet dial
    /// logs nothing until it is established.
    void connect_to(const std::string& address, std::uint16_t port, NodeId node,
                    bool quiet = false);
    void disconnect(NodeId node, std::string_view reason);

    /// An application frame is sealed, any other goes in clear. False, with nothing queued, when
    /// the session is not established or the frame too large for the peer to accept.
    bool send_raw_frame(NodeId node, std::string_view frame);
    bool send_frame(NodeId node, FrameType type, std::string_view payload);

private:
    /// Shared, so that a session outlives a callback that closes it.
    using SessionPtr = std::shared_ptr<PeerSession>;

    // chat_session.cpp: sockets and frames
    SessionPtr find(NodeId node) const;
    std::vector<SessionPtr> snapshot() const;
    void add_session(SessionKey key, UniqueFd socket, const std::string& address,
                     std::uint16_t port, bool quiet = false);
    void close_session(PeerSession& session, std::string_view reason);
    void flush();
    bool make_room(const std::string& address);
    void accept_inbound();
    void poll_sockets();
    void drive_outbound_connects();
    void read_sockets();
    void process_frames(PeerSession& session);
    void handle_frame(PeerSession& session, const Frame& frame);
    void handle_established_frame(PeerSession& session, const Frame& frame);
    bool queue_write(PeerSession& session, std::string_view frame);
    void write_sockets();
    void sess_log(const PeerSession& session, const std::string& text) const;
    bool may_begin_handshake(const std::string& address);
    bool may_establish(NodeId node);

    // chat_session_auth.cpp: the handshake
    void send_auth_hello(PeerSession& session);
    void handle_auth_hello(PeerSession& session, const std::string& payload);
    void handle_auth_response(PeerSession& session, const std::string& payload);
    void handle_auth_complete(PeerSession& session, const std::string& payload);
    void establish(PeerSession& session, std::optional<security::SessionKeys> keys,
                   const char* reason_without_keys);
    void announce(const PeerSession& session);
    void auth_fail(PeerSession& session, const HandshakeFailure& failure);
    void auth_log(const PeerSession& session, const std::string& text) const;

    // chat_session_upkeep.cpp: the passes over all sessions
    std::size_t handshake_count(bool inbound) const;
    /// `with_hello`: the newcomer's hello has come whole already, as a real peer's does.
    bool limit_inbound_handshakes(const std::string& address, bool with_hello);
    /// Whether a whole hello waits on the socket, without taking it.
    bool offers_hello(const UniqueFd& socket);
    void rekey_inbound_sessions(NodeId own_id);
    void resolve_duplicate(PeerSession& inbound, NodeId own_id);
    void rekey(PeerSession& session);
    void check_keepalive();

    UniqueFd listen_fd_;
    LocalDevice self_;
    SessionCallbacks callbacks_;
    Seconds clock_{};
    std::map<SessionKey, SessionPtr> sessions_;
    std::set<NodeId> announced_;  ///< reported established, and not yet lost
    std::uint64_t next_temp_id_ = 0xffffffff00000000;
    std::vector<char> read_buffer_;

    struct Tokens {
        double left = kHelloBurst;
        Seconds at{};
    };
    std::map<std::string, Tokens, std::less<>> hello_tokens_;
    std::map<NodeId, std::deque<Seconds>> recent_sessions_;
    /// Lines about sessions that never proved a key.
    mutable LogFold unproven_log_;
};

}  // namespace tindral::plugin::parley
