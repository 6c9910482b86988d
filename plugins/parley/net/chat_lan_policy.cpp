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

void add_proof(PeerSummary& row, const RemoteDevice& peer) {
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
    for (const auto& [node, peer] : discovery_.peers()) {
        consider_dialling(peer);
    }
    forget_vanished_peers();
}

void LanTransport::consider_dialling(const DiscoveredPeer& peer) {
    const bool backing_off = policies_[peer.node_id].retry_at > elapsed_;
    if (backing_off || sessions_.has_session(peer.node_id) || is_refused_by_announcement(peer) ||
        peer.tcp_port == 0 || !sessions_.can_connect()) {
        return;
    }
    log("connecting to " + peer.name + " at " + peer.address + ":" + std::to_string(peer.tcp_port));
    sessions_.connect_to(peer.address, peer.tcp_port, peer.node_id);
}

// A peer that is blocked under its device key is dialled all the same: the application learns who
// it is from the handshake, and disconnects it.
bool LanTransport::is_refused_by_announcement(const DiscoveredPeer& peer) const {
    if (trust_store_ == nullptr || peer.fingerprint.empty()) {
        return false;
    }
    const auto record = trust_store_->lookup(security::IdentityKind::LegacyKey, peer.fingerprint);
    if (!record || !is_refused(record->trust_state)) {
        return false;
    }
    log("connection_prefilter peer=" + peer.name + " action=skip reason=" +
        (record->trust_state == TrustState::Blocked ? "blocked" : "revoked"));
    return true;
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
        log("trust_enforcement action=disconnect peer=" + to_string(peer));
        sessions_.disconnect(peer, "trust_enforcement");
    }
}

}  // namespace tindral::plugin::parley
