/*
 * Ties peer discovery, TCP sessions and file transfers into one chat transport and drives them
 * from a single tick. Starting opens the sockets and wires the parts together with callbacks;
 * after that work happens in tick, in a fixed order, against a clock that adds up the time each
 * tick reports. Sessions report back when they begin and end, and those reports set when the peer
 * may be dialled again, which the dial policy reads later in the same tick. The identity, the
 * stores and the callbacks have to be in place before the start, since the wiring copies or reads
 * them there.
 */
#include "parley/net/chat_lan_transport.hpp"

#include <algorithm>

#include "parley/storage/paths.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr Seconds kStatusInterval{5};
constexpr Seconds kFirstBackoff{2};
// Caps the doubling of the wait after a lost session, which starts at kFirstBackoff: 2, 4, 8, 16
// and then 30 seconds rather than 32.
constexpr Seconds kLongestBackoff{30};

/// One tick's worth of a file: a message never waits behind more than that.
constexpr std::size_t kShortQueue = TransferManager::kChunksPerTick * TransferManager::kChunkSize;

constexpr const char* kSessionLost = "session_lost";

}  // namespace

std::unique_ptr<IChatTransport> make_default_transport() {
    return std::make_unique<LanTransport>();
}

void LanTransport::set_identity(const ChatIdentity* identity, const sdk::Host& host) {
    sessions_.set_identity(identity, host);
}

// The store has two readers: this class, which looks up announced fingerprints and past addresses,
// and the authorizer. Both have to see the same one. Null is allowed here and means that nothing
// is known of a device's past.
void LanTransport::set_trust_store(const security::PeerTrustStore* store) {
    trust_store_ = store;
    authorizer_.set_trust_store(store);
}

void LanTransport::set_trusted_once_set(const security::TrustedOnceSet* set) {
    authorizer_.set_trusted_once_set(set);
}

// The list is pushed at once because its first row is this device, built from config_. Discovery
// and the sessions receive the new settings with the next tick.
void LanTransport::update_runtime_config(const ChatRuntimeConfig& config) {
    config_ = config;
    push_peer_list();
}

// A failed discovery port is only reported, since sessions can still be accepted without it. A
// failed listener ends the start: discovery is shut down again, false is returned and running_
// stays false, so that tick and stop do nothing.
bool LanTransport::start(const ChatRuntimeConfig& config, TransportCallbacks callbacks) {
    config_ = config;
    callbacks_ = std::move(callbacks);

    log("sock::init()");
    log(sdk::format("discovery init port=%u", kDiscoveryPort));
    if (!discovery_.init(kDiscoveryPort)) {
        post_notice(sdk::format("UDP discovery bind failed on port %u.", kDiscoveryPort));
    }
    log("TCP listener: on a port that the system chooses");
    if (!sessions_.init(0)) {
        post_notice("TCP listener bind failed.");
        discovery_.shutdown();
        return false;
    }
    // These steps follow the assignment of callbacks_, because connect_transfers copies
    // on_ephemeral out of it. Set earlier, the transfers would hold an empty callback.
    connect_sessions();
    connect_transfers();
    recall_verified_addresses();

    running_ = true;
    next_status_at_ = kStatusInterval;
    post_notice(
        sdk::format("Parley online. Listening on TCP port %u.", sessions_.actual_tcp_port()));
    push_peer_list();
    return true;
}

void LanTransport::connect_sessions() {
    sessions_.set_callbacks({
        .on_established = [this](const RemoteDevice& peer) { on_session_established(peer); },
        .on_lost = [this](const RemoteDevice& peer) { on_session_lost(peer); },
        .on_frame = [this](NodeId node, const Frame& frame) { on_frame_received(node, frame); },
        .on_auth_failed = [this](const std::string& reason) { log("auth failed: " + reason); },
        .on_log = [this](const std::string& line) { log("session: " + line); },
        .is_trusted = [this](const RemoteDevice& peer) { return is_trusted(peer); },
    });
    // Discovery asks these rules about a node. A node is kept while its handshake is under way,
    // when verified_peer gives null, or once it is established and trusted. An established session
    // with an untrusted peer does not keep its node.
    discovery_.set_rules({
        .verified_endpoint = [this](NodeId node) { return verified_endpoint(node); },
        .is_kept =
            [this](NodeId node) {
                const RemoteDevice* peer = sessions_.verified_peer(node);
                return sessions_.has_session(node) && (peer == nullptr || is_trusted(*peer));
            },
    });
}

void LanTransport::connect_transfers() {
    TransferManagerCallbacks callbacks{
        .send_raw_frame = std::bind_front(&ChatSessionManager::send_raw_frame, &sessions_),
        .has_room = [this](NodeId node) { return sessions_.queued_bytes(node) < kShortQueue; },
        .is_known_message = [this](MessageId id) { return seen_message_ids_.contains(id); },
        .on_event = callbacks_.on_ephemeral,
        .on_log = [this](const std::string& line) { log("transfer: " + line); },
        .on_debug =
            [this](const std::string& line) { emit(callbacks_.on_debug, "transfer: " + line); },
    };
    transfers_.init(blob_store_, std::move(callbacks));
    if (blob_store_ != nullptr) {
        log("transfer manager initialized");
    }
}

// Only the first call after a start does anything. The sessions shut down without reporting a loss
// for each peer, so the transfers are aborted here for every node.
void LanTransport::stop() {
    if (!std::exchange(running_, false)) {
        return;
    }
    sessions_.shutdown();
    discovery_.shutdown();
    transfers_.abort_transfers([](NodeId) { return true; }, kSessionLost);
    policies_.clear();
    verified_at_.clear();
    announced_trust_.clear();
    folded_log_ = {};
    seen_message_ids_.clear();
    seen_message_order_.clear();
    received_posts_.clear();
    received_ids_.clear();
    owed_acks_.clear();
    outbox_.clear();
    // The clock goes back to zero for the next start. The policies, which hold times of the old
    // clock, have to be cleared with it, or a retry_at of 500 would hold a peer back for 500
    // seconds of the new run.
    elapsed_ = {};
}

void LanTransport::tick(Seconds dt) {
    if (!running_) {
        return;
    }
    // The clock moves first, so that all the steps below and the callbacks they trigger see the
    // same time.
    elapsed_ += dt;
    ticking_ = true;
    discovery_.tick(dt, config_, sessions_.actual_tcp_port());
    if (const std::optional<int> error = discovery_.take_send_failure()) {
        // Without a route for broadcasts, nobody hears of this device, and it looks fine.
        emit(callbacks_.on_warning,
             "Announcements cannot be sent: " + reason_of(*error) +
                 ". Other devices will not find this one, though it finds those that announce "
                 "themselves.");
    }
    sessions_.tick(dt, config_);
    // Posts that arrived during sessions_.tick are gathered and only kept here, in one go, so this
    // has to follow it.
    keep_received_posts();
    send_held_posts();
    // Transfers that lost their permission are ended before the transfer tick, which would
    // otherwise send them more chunks.
    transfers_.abort_transfers(
        [this](NodeId node) {
            return !is_peer_permitted(node, security::PermissionMask::FileTransfer);
        },
        "not_permitted");
    transfers_.tick(elapsed_);
    run_connection_policy();
    ticking_ = false;
    // The cached answers must not outlive the tick: the user may change a permission before the
    // next one, which would then still go by the old answer.
    permitted_.clear();
    push_peer_list();
    log_status();
    for (const std::string& summary : folded_log_.due(elapsed_)) {
        log(summary);
    }
}

void LanTransport::on_session_established(const RemoteDevice& peer) {
    // A peer that connected to us may have no policy yet, so this may create one.
    // forget_vanished_peers leaves it alone while the peer is connected, even if discovery does
    // not know it.
    ConnectionPolicy& policy = policies_[peer.node_id];
    policy.backoff = kFirstBackoff;
    // Not simply zero: after two sessions in a row ended by trust enforcement, a third begins with
    // 2 failed dials, so that its end leads to dial_backoff(3) and not to the shortest wait again.
    policy.failed_dials = policy.refusals;
    policy.dialling = false;
    remember_verified(peer);
    // This may replace a session, and what was under way on that one is gone.
    repeat_held_posts(peer.node_id);
    abort_transfers_with(peer.node_id);
    post_notice("Connected to " + peer.name + ".");
}

void LanTransport::on_session_lost(const RemoteDevice& peer) {
    const NodeId node = peer.node_id;
    // Repeated at the end of a session because the device may have become trusted while it lasted,
    // and remember_verified skips those that are not.
    remember_verified(peer);
    if (const auto known = policies_.find(node); known != policies_.end()) {
        ConnectionPolicy& policy = known->second;
        // disconnect_peer sets this flag before it closes the session. Reading and clearing it
        // together keeps a later, ordinary loss from being counted as a refusal.
        if (std::exchange(policy.ending_by_trust, false)) {
            policy.failed_dials = ++policy.refusals;
            policy.retry_at = elapsed_ + dial_backoff(policy.refusals);
        } else {
            policy.refusals = 0;
            // The present wait is used before it is doubled: with a backoff of 2 the peer may be
            // dialled in 2 seconds, and 4 is stored.
            policy.retry_at = elapsed_ + policy.backoff;
            policy.backoff = std::min(2 * policy.backoff, kLongestBackoff);
        }
    }
    abort_transfers_with(node);
    post_notice("Lost connection to " + (peer.name.empty() ? "peer" : peer.name) + ".");
}

void LanTransport::abort_transfers_with(NodeId node) {
    transfers_.abort_transfers([node](NodeId peer) { return peer == node; }, kSessionLost);
}

void LanTransport::log_status() {
    if (elapsed_ >= next_status_at_) {
        // Counted from now and not from the missed time, so that one long tick gives one status
        // line and not several.
        next_status_at_ = elapsed_ + kStatusInterval;
        emit(callbacks_.on_debug,
             sdk::format("tick: elapsed=%llds discovered=%zu sessions=%zu tcp_port=%u",
                         static_cast<long long>(elapsed_.count()), discovery_.peers().size(),
                         sessions_.connected_count(), sessions_.actual_tcp_port()));
    }
}

void LanTransport::post_notice(std::string text) const {
    Message notice = make_notice(std::move(text));
    notice.id = random_id<MessageId>();
    notice.conversation = ConversationId{1};
    emit(callbacks_.on_message, std::move(notice));
}

}  // namespace tindral::plugin::parley
