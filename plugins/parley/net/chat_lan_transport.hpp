#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "parley/net/chat_session.hpp"
#include "parley/net/chat_transport.hpp"
#include "parley/net/dial_schedule.hpp"
#include "parley/net/discovery.hpp"
#include "parley/net/outbox.hpp"
#include "parley/net/transfer_manager.hpp"
#include "parley/security/peer_authorization.hpp"

namespace tindral::plugin::parley {

/// Drives discovery, sessions and transfers. Any device may have a session, but frames pass, in
/// either direction, only for a peer that holds their permission.
class LanTransport final : public IChatTransport {
public:
    LanTransport() = default;
    LanTransport(const LanTransport&) = delete;
    LanTransport& operator=(const LanTransport&) = delete;

    bool start(const ChatRuntimeConfig& config, TransportCallbacks callbacks) override;
    void stop() override;
    void tick(Seconds dt) override;
    void send_message(const Message& message) override;
    void resend_message(const Message& message) override;
    void send_ephemeral(const EphemeralEvent& event) override;
    void set_identity(const ChatIdentity* identity, const sdk::Host& host) override;
    void set_blob_store(BlobStore* store) override { blob_store_ = store; }
    void disconnect_peer(NodeId peer) override;
    void set_trust_store(const security::PeerTrustStore* store) override;
    void set_trusted_once_set(const security::TrustedOnceSet* set) override;
    void begin_blob_upload(NodeId peer, ConversationId conversation, MessageId message,
                           const std::string& filename, const BlobInfo& blob) override;
    void update_runtime_config(const ChatRuntimeConfig& config) override;

private:
    /// When a peer may be dialled again.
    struct ConnectionPolicy {
        Seconds retry_at{};
        Seconds backoff{};            ///< the wait after the next loss
        int failed_dials = 0;         ///< in a row, since the last session
        bool dialling = false;        ///< a dial of ours has started, and not been seen to end
        bool to_alternative = false;  ///< the latest dial went where a beacon from elsewhere said
        Seconds dialled_at{};
        /// The announcement from the peer's own address that was last acted on.
        std::optional<Seconds> announced_since;
        /// Sessions in a row that trust enforcement ended: they count as failed dials, since the
        /// device would otherwise be dialled again at once.
        int refusals = 0;
        bool ending_by_trust = false;
        bool refused_by_announcement = false;  ///< as last logged
        std::uint32_t salt = static_cast<std::uint32_t>(random_id_value());
    };

    // chat_lan_transport.cpp: life cycle
    void connect_sessions();
    void connect_transfers();
    void on_session_established(const RemoteDevice& peer);
    void on_session_lost(const RemoteDevice& peer);
    void abort_transfers_with(NodeId node);
    void log_status();
    void post_notice(std::string text) const;
    void log(const std::string& line) const { emit(callbacks_.on_log, line); }
    /// For news about a device that strangers can make up at will.
    void log_folded(std::string_view source, std::string line) {
        if (auto written = folded_log_.pass(source, std::move(line), elapsed_)) {
            log(*written);
        }
    }

    // chat_lan_frames.cpp: what is received and sent
    bool is_peer_permitted(NodeId node, security::PermissionMask mask) const;
    bool is_trusted(const RemoteDevice& peer) const;
    void on_frame_received(NodeId node, const Frame& frame);
    void on_chat_post(NodeId node, std::string_view payload);
    void keep_received_posts();
    void on_chat_ack(NodeId node, std::string_view payload);
    void on_typing(NodeId node, const Frame& frame);
    bool remember_message(MessageId id);
    bool send_post(NodeId peer, const std::string& payload);
    void send_held_posts();
    void repeat_held_posts(NodeId node);
    void send_typing(ConversationId conversation, FrameType type, std::string_view payload);

    // chat_lan_policy.cpp: whom to dial, and the peer list
    void run_connection_policy();
    bool may_dial(const DiscoveredPeer& peer);
    void note_failed_dial(const DiscoveredPeer& peer, ConnectionPolicy& policy);
    bool make_room_to_dial(const DialStanding& next);
    void dial(const DiscoveredPeer& peer);
    /// `kind` names the sort of line, since each sort is folded by itself.
    void log_about(const DiscoveredPeer& peer, const char* kind, std::string line);
    DialStanding standing_of(NodeId node) const;
    bool take_news(const DiscoveredPeer& peer, ConnectionPolicy& policy);
    bool is_refused_by_announcement(const DiscoveredPeer& peer, ConnectionPolicy& policy);
    security::TrustState announced_trust(const std::string& fingerprint);
    void recall_verified_addresses();
    void remember_verified(const RemoteDevice& peer);
    VerifiedEndpoint verified_endpoint(NodeId node) const;
    void forget_vanished_peers();
    void push_peer_list() const;

    bool running_ = false;
    ChatRuntimeConfig config_;
    TransportCallbacks callbacks_;
    ChatDiscovery discovery_;
    ChatSessionManager sessions_;
    TransferManager transfers_;
    BlobStore* blob_store_ = nullptr;
    const security::PeerTrustStore* trust_store_ = nullptr;
    security::PeerAuthorizer authorizer_;
    /// The answers of the authorizer during a tick, by fingerprint and permission: every frame and
    /// every transfer asks, and a peer decides how many of those there are. Between ticks the user
    /// may change them, so there each question goes to the authorizer.
    mutable std::map<std::pair<std::string, security::PermissionMask>, bool> permitted_;
    bool ticking_ = false;
    Seconds elapsed_{};
    Seconds next_status_at_{};
    std::map<NodeId, ConnectionPolicy> policies_;
    /// Where trusted devices were verified last, in this run or as the trust store recalls; the
    /// store keeps no port.
    std::map<NodeId, VerifiedEndpoint> verified_at_;
    /// What the trust store said of announced fingerprints, as of its revision.
    std::map<std::string, security::TrustState, std::less<>> announced_trust_;
    std::uint64_t announced_revision_ = 0;
    LogFold folded_log_;
    std::set<MessageId> seen_message_ids_;
    std::deque<MessageId> seen_message_order_;
    /// The posts of this tick, kept together once it has read its input. What each peer is owed
    /// an acknowledgement for, in the order of arrival; a post that came twice is owed two.
    std::vector<Message> received_posts_;
    std::set<MessageId> received_ids_;
    std::vector<std::pair<NodeId, MessageId>> owed_acks_;
    Outbox outbox_;
};

}  // namespace tindral::plugin::parley
