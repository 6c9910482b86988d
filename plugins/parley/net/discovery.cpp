/*
 * Broadcasts this device's beacon and keeps a map of the nodes whose beacons arrive, driven by
 * tick, which advances the clock, sends, receives and then expires. A decoded beacon goes to hear,
 * which either refreshes the node's entry or, when the node was verified at another endpoint,
 * records the claim beside it. New nodes, and known ones that move, must first get past make_room.
 * The clock is the sum of the tick lengths, so nothing ages between ticks.
 */
#include "parley/net/discovery.hpp"

#include "parley/net/room.hpp"
#include "parley/net/socket.hpp"
#include "parley/protocol/peer_text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr Seconds kBeaconInterval{2};
// Four beacon intervals, so that a few lost datagrams do not drop a peer.
constexpr Seconds kLongestSilence{8};
constexpr int kMaxDatagramsPerTick = 10;

}  // namespace

bool ChatDiscovery::init(std::uint16_t port) {
    port_ = port;
    socket_ = net::open_broadcast_socket(port);
    return static_cast<bool>(socket_);
}

void ChatDiscovery::tick(Seconds dt, const ChatRuntimeConfig& config, std::uint16_t tcp_port) {
    clock_ += dt;
    beacon_timer_ += dt;
    if (beacon_timer_ >= kBeaconInterval) {
        // The surplus is dropped, so a long tick sends one beacon and not a burst.
        beacon_timer_ = {};
        send_beacon(config, tcp_port);
    }
    receive_beacons(config.node_id);
    expire_stale_peers();
}

void ChatDiscovery::send_beacon(const ChatRuntimeConfig& config, std::uint16_t tcp_port) {
    const std::string beacon = encode_beacon(
        {config.node_id, config.username, tcp_port, kOwnCapabilities, config.fingerprint});
    if (socket_ && beacon.size() <= kMaxBeaconSize) {
        const int error = net::broadcast(socket_, port_, beacon);
        // Recorded on the step from working to failing, so that a lasting fault is reported once.
        if (error != 0 && !sending_fails_) {
            new_send_failure_ = error;
        }
        sending_fails_ = error != 0;
    }
}

void ChatDiscovery::receive_beacons(NodeId own_id) {
    // Unreadable beacons and our own count towards the limit too, which bounds the work that a
    // flood can cause in one tick.
    for (int read = 0; socket_ && read < kMaxDatagramsPerTick; ++read) {
        const std::optional<net::Datagram> datagram =
            net::receive_datagram(socket_, kMaxBeaconSize);
        if (!datagram) {
            return;
        }
        const std::optional<Beacon> beacon = decode_beacon(datagram->bytes);
        if (beacon && beacon->node_id != own_id) {
            hear(*beacon, datagram->source);
        }
    }
}

void ChatDiscovery::hear(const Beacon& beacon, const std::string& address) {
    const VerifiedEndpoint verified =
        rules_.verified_endpoint ? rules_.verified_endpoint(beacon.node_id) : VerifiedEndpoint{};
    // A verified port of 0 matches any port. With 4000 verified, a beacon from the same address
    // that announces 4001 counts as elsewhere.
    const bool elsewhere = !verified.address.empty() &&
                           (verified.address != address ||
                            (verified.tcp_port != 0 && verified.tcp_port != beacon.tcp_port));
    if (elsewhere) {
        return hear_alternative(beacon, address, verified);
    }
    const DiscoveredPeer* known = get_peer(beacon.node_id);
    // A known node at its old address needs no new place. make_room passes over the node itself,
    // so known still points at its entry afterwards; if room is refused, the old entry stays as it
    // was.
    if ((known != nullptr && known->address == address) || make_room(beacon.node_id, address)) {
        const bool goes_on =
            known != nullptr && clock_ - known->heard_at_address <= kLongestSilence;
        const Seconds since = goes_on ? known->announced_since : clock_;
        // Copied out first, because the assignment to the map below overwrites the entry that
        // known points to.
        std::optional<AlternativeAddress> alternative =
            known != nullptr ? known->alternative : std::nullopt;
        std::vector<AlternativeAddress> other_ports =
            known != nullptr ? known->other_ports : std::vector<AlternativeAddress>();
        DiscoveredPeer& peer = peers_[beacon.node_id] = {beacon, address, clock_};
        peer.name = one_line(peer.name);
        peer.announced_since = since;
        peer.heard_at_address = clock_;
        peer.alternative = std::move(alternative);
        peer.other_ports = std::move(other_ports);
    }
}

// The node keeps its verified address and port, and is dialled there first.
void ChatDiscovery::hear_alternative(const Beacon& beacon, const std::string& address,
                                     const VerifiedEndpoint& verified) {
    const auto known = peers_.find(beacon.node_id);
    if (known == peers_.end()) {
        if (!make_room(beacon.node_id, address)) {
            return;
        }
        DiscoveredPeer& peer = peers_[beacon.node_id] = {beacon, verified.address, clock_};
        peer.name = one_line(peer.name);
        peer.tcp_port = verified.tcp_port;  // 0: unknown until the device speaks from there
        // Set 16 s back, beyond the 8 s limit, so that the first beacon from the verified address
        // counts as a return after a silence.
        peer.heard_at_address = clock_ - 2 * kLongestSilence;
        peer.alternative = {address, beacon.tcp_port, clock_};
        return;
    }
    DiscoveredPeer& peer = known->second;
    // Any claim keeps the node listed, but its name, address and port stay as they were.
    peer.last_seen = clock_;
    if (address == verified.address) {
        // A device that comes back after a silence listens on a new port: that is news.
        if (clock_ - peer.heard_at_address > kLongestSilence) {
            peer.announced_since = clock_;
        }
        peer.heard_at_address = clock_;
        hear_other_port(peer, beacon.tcp_port);
    } else {
        peer.alternative = {address, beacon.tcp_port, clock_};
    }
}

// One sender may announce many ports: the latest few are kept, so that the device's own new one
// stays among them as long as it announces it.
void ChatDiscovery::hear_other_port(DiscoveredPeer& peer, std::uint16_t port) {
    std::erase_if(peer.other_ports,
                  [port](const AlternativeAddress& other) { return other.tcp_port == port; });
    peer.other_ports.insert(peer.other_ports.begin(), {peer.address, port, clock_});
    if (peer.other_ports.size() > kMaxOtherPorts) {
        peer.other_ports.pop_back();
    }
}

bool ChatDiscovery::make_room(NodeId node, const std::string& address) {
    std::vector<NodeId> nodes;
    std::vector<Occupant> occupants;
    for (const auto& [id, peer] : peers_) {
        // The node's own entry is left out, so that it neither uses up a share nor is evicted for
        // itself. The two vectors run in parallel: an index into occupants is also one into nodes.
        if (id != node) {
            nodes.push_back(id);
            occupants.push_back({peer.address, peer.last_seen});
        }
    }
    const Admission admission =
        admit(occupants, address, kMaxPeers, kMaxPeersPerAddress,
              [&](std::size_t index) { return rules_.is_kept && rules_.is_kept(nodes[index]); });
    if (admission.evicted) {
        peers_.erase(nodes[*admission.evicted]);
    }
    return admission.admitted;
}

void ChatDiscovery::expire_stale_peers() {
    std::erase_if(peers_, [this](const auto& entry) {
        return clock_ - entry.second.last_seen > kLongestSilence;
    });
    // An entry that one source keeps alive still loses the claims that have gone quiet, since each
    // is aged by its own last_seen.
    for (auto& [node, peer] : peers_) {
        if (peer.alternative && clock_ - peer.alternative->last_seen > kLongestSilence) {
            peer.alternative.reset();
        }
        std::erase_if(peer.other_ports, [this](const AlternativeAddress& other) {
            return clock_ - other.last_seen > kLongestSilence;
        });
    }
}

// The pointer holds until that entry is erased, which a tick may do.
const DiscoveredPeer* ChatDiscovery::get_peer(NodeId id) const {
    const auto found = peers_.find(id);
    return found != peers_.end() ? &found->second : nullptr;
}

std::vector<PeerSummary> ChatDiscovery::build_peer_list() const {
    std::vector<PeerSummary> rows;
    rows.reserve(peers_.size());
    for (const auto& [id, peer] : peers_) {
        // A beacon proves nothing, so each row is unverified and carries the fingerprint as
        // announced.
        rows.push_back({.id = id,
                        .name = peer.name,
                        .address = peer.address,
                        .caps = peer.caps,
                        .session_status = SessionStatus::Unverified,
                        .announced_fingerprint = peer.fingerprint});
    }
    return rows;
}

}  // namespace tindral::plugin::parley
