#include <algorithm>
#include <cinttypes>

#include "parley/net/chat_lan_transport.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

using security::TrustState;

PeerSummary own_row(const ChatRuntimeConfig& config) {
    return {.id = config.node_id,
            .name = config.username,
            .address = "local",
            .state = PeerState::Self,
            .trust_state = TrustState::Trusted,
            .session_status =
                config.fingerprint.empty() ? SessionStatus::None : SessionStatus::Verified,
            .announced_fingerprint = config.fingerprint};
}

// The handshake has proven the peer; a beacon that claims its node id may be anybody's.
void add_proof(PeerSummary& row, const RemoteDevice& peer) {
    row.name = peer.name;
    row.address = peer.address;
    row.state = PeerState::Connected;
    row.session_status = SessionStatus::Verified;
    if (!peer.claimed_fingerprint.empty()) {
        row.announced_fingerprint = peer.claimed_fingerprint;
    }
    row.verified_fingerprint = peer.verified_fingerprint;
    row.public_key = peer.verified_public_key_hex;
}

}  // namespace

void LanTransport::run_connection_policy() {
    std::vector<DialStanding> waiting;
    for (const auto& [node, peer] : discovery_.peers()) {
        if (may_dial(peer)) {
            waiting.push_back(standing_of(node));
        }
    }
    std::ranges::sort(waiting, dials_before);
    for (const DialStanding& next : waiting) {
        if (!make_room_to_dial(next)) {
            break;
        }
        dial(*discovery_.get_peer(next.node));
    }
    forget_vanished_peers();
}

bool LanTransport::may_dial(const DiscoveredPeer& peer) {
    ConnectionPolicy& policy = policies_[peer.node_id];
    const bool news = take_news(peer, policy);
    if (sessions_.has_session(peer.node_id)) {
        return false;
    }
    if (std::exchange(policy.dialling, false) && !news) {
        note_failed_dial(peer, policy);
    }
    const bool reachable = peer.tcp_port != 0 || peer.alternative || !peer.other_ports.empty();
    return policy.retry_at <= elapsed_ && reachable && !is_refused_by_announcement(peer, policy);
}

// A device that speaks from its own address, first or again or from another port there, is
// dialled at once, whatever its earlier failures or a dial to where a beacon from elsewhere said it
// was.
bool LanTransport::take_news(const DiscoveredPeer& peer, ConnectionPolicy& policy) {
    const bool heard = peer.tcp_port != 0;
    if (!heard || policy.announced_since == peer.announced_since) {
        return false;
    }
    const bool first = !policy.announced_since;
    policy.announced_since = peer.announced_since;
    const bool dialling_elsewhere =
        policy.dialling && policy.to_alternative && !sessions_.is_connected(peer.node_id);
    if (first && !dialling_elsewhere) {
        return false;
    }
    policy.failed_dials = 0;
    policy.retry_at = elapsed_;
    if (dialling_elsewhere) {
        policy.dialling = false;
        sessions_.disconnect(peer.node_id, "dial_preempted");
    }
    return true;
}

// Only the first failure in a row is logged: a device behind a firewall that refuses would
// otherwise fill the log.
void LanTransport::note_failed_dial(const DiscoveredPeer& peer, ConnectionPolicy& policy) {
    policy.retry_at = elapsed_ + dial_backoff(++policy.failed_dials);
    if (policy.failed_dials == 1) {
        log_about(peer, "devices that do not answer",
                  peer.name + " at " + peer.address + ":" + std::to_string(peer.tcp_port) +
                      " does not answer; it is dialled less and less often");
    }
}

// Anybody can invent devices, from as many addresses as they like: what devices that were never
// trusted make us log is folded by its kind alone. What a trusted device does is written as it
// happens.
void LanTransport::log_about(const DiscoveredPeer& peer, const char* kind, std::string line) {
    if (verified_at_.contains(peer.node_id)) {
        log(line);
    } else {
        log_folded(kind, std::move(line));
    }
}

bool LanTransport::make_room_to_dial(const DialStanding& next) {
    if (sessions_.can_connect()) {
        return true;
    }
    std::vector<PendingDial> pending;
    for (const auto& [node, policy] : policies_) {
        if (policy.dialling && sessions_.has_session(node) && !sessions_.is_connected(node)) {
            pending.push_back({standing_of(node), policy.dialled_at});
        }
    }
    const std::optional<NodeId> overdue = dial_to_end(pending, next, elapsed_);
    if (overdue) {
        sessions_.disconnect(*overdue, "dial_preempted");
    }
    return overdue && sessions_.can_connect();
}

// After a failure where the device was verified, the other ports announced from its address and
// where a beacon from elsewhere says it is take their turns: a stranger who claims the node cannot
// keep it from being dialled where it is.
void LanTransport::dial(const DiscoveredPeer& peer) {
    ConnectionPolicy& policy = policies_[peer.node_id];
    const bool quiet = policy.failed_dials > 0;
    std::vector<std::pair<std::string_view, std::uint16_t>> places;
    if (peer.tcp_port != 0) {
        places.emplace_back(peer.address, peer.tcp_port);
    }
    for (const AlternativeAddress& other : peer.other_ports) {
        places.emplace_back(other.address, other.tcp_port);
    }
    if (peer.alternative) {
        places.emplace_back(peer.alternative->address, peer.alternative->tcp_port);
    }
    const std::size_t turn = static_cast<std::size_t>(policy.failed_dials) % places.size();
    policy.to_alternative = peer.tcp_port == 0 || turn > 0;
    const std::string address(places[turn].first);
    const std::uint16_t port = places[turn].second;
    if (!quiet) {
        log_about(peer, "dials to devices never trusted",
                  "connecting to " + peer.name + " at " + address + ":" + std::to_string(port));
    }
    policy.dialling = true;
    policy.dialled_at = elapsed_;
    sessions_.connect_to(address, port, peer.node_id, quiet);
}

DialStanding LanTransport::standing_of(NodeId node) const {
    const ConnectionPolicy& policy = policies_.at(node);
    return {.node = node,
            .failed_dials = policy.failed_dials,
            .last_dial = policy.dialled_at,
            .salt = policy.salt};
}

// A peer that is blocked under its device key is dialled all the same: the application learns who
// it is from the handshake, and disconnects it. The skip is logged when it begins, not each tick.
bool LanTransport::is_refused_by_announcement(const DiscoveredPeer& peer,
                                              ConnectionPolicy& policy) {
    const TrustState state =
        peer.fingerprint.empty() ? TrustState::Unknown : announced_trust(peer.fingerprint);
    const bool refused = is_refused(state);
    if (refused && !policy.refused_by_announcement) {
        log_folded(peer.address, "connection_prefilter peer=" + peer.name + " action=skip reason=" +
                                     (state == TrustState::Blocked ? "blocked" : "revoked"));
    }
    policy.refused_by_announcement = refused;
    return refused;
}

// The store is asked once per fingerprint, and again only after it has recorded a decision.
TrustState LanTransport::announced_trust(const std::string& fingerprint) {
    if (trust_store_ == nullptr) {
        return TrustState::Unknown;
    }
    if (announced_revision_ != trust_store_->revision() ||
        announced_trust_.size() > 2 * ChatDiscovery::kMaxPeers) {
        announced_trust_.clear();
        announced_revision_ = trust_store_->revision();
    }
    const auto known = announced_trust_.find(fingerprint);
    if (known != announced_trust_.end()) {
        return known->second;
    }
    const auto record = trust_store_->lookup(security::IdentityKind::LegacyKey, fingerprint);
    const TrustState state = record ? record->trust_state : TrustState::Unknown;
    announced_trust_.emplace(fingerprint, state);
    return state;
}

// Where trusted devices were in their last sessions, before this run.
void LanTransport::recall_verified_addresses() {
    if (trust_store_ == nullptr) {
        return;
    }
    for (const security::PeerTrustRecord& record : trust_store_->load_all()) {
        const std::optional<std::uint64_t> node = security::node_of(record);
        if (record.identity_kind == security::IdentityKind::DeviceKey &&
            record.trust_state == TrustState::Trusted && !record.verified_address.empty() && node) {
            verified_at_[NodeId{*node}] = {record.verified_address};
        }
    }
}

void LanTransport::remember_verified(const RemoteDevice& peer) {
    if (is_trusted(peer)) {
        verified_at_[peer.node_id] = {peer.address, peer.tcp_port};
    }
}

VerifiedEndpoint LanTransport::verified_endpoint(NodeId node) const {
    if (const RemoteDevice* peer = sessions_.verified_peer(node)) {
        return {peer->address, peer->tcp_port};
    }
    const auto remembered = verified_at_.find(node);
    return remembered != verified_at_.end() ? remembered->second : VerifiedEndpoint{};
}

void LanTransport::forget_vanished_peers() {
    std::vector<NodeId> vanished;
    for (const auto& [node, policy] : policies_) {
        if (!discovery_.has_peer(node) && !sessions_.is_connected(node)) {
            vanished.push_back(node);
        }
    }
    for (const NodeId node : vanished) {
        if (sessions_.has_session(node)) {
            log(sdk::format("closing orphaned pre-auth session for node 0x%" PRIx64,
                            value_of(node)));
            sessions_.disconnect(node, "orphan_preauth");
        }
        policies_.erase(node);
    }
}

void LanTransport::push_peer_list() const {
    if (!callbacks_.on_peers) {
        return;
    }
    std::vector<PeerSummary> rows = discovery_.build_peer_list();
    for (PeerSummary& row : rows) {
        if (const RemoteDevice* peer = sessions_.verified_peer(row.id)) {
            add_proof(row, *peer);
        } else if (sessions_.has_session(row.id)) {
            row.state = PeerState::Connecting;
        }
    }
    rows.insert(rows.begin(), own_row(config_));
    callbacks_.on_peers(std::move(rows));
}

void LanTransport::disconnect_peer(NodeId peer) {
    if (sessions_.has_session(peer)) {
        policies_[peer].ending_by_trust = true;
        log("trust_enforcement action=disconnect peer=" + to_string(peer));
        sessions_.disconnect(peer, "trust_enforcement");
    }
}

}  // namespace tindral::plugin::parley
