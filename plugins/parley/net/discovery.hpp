#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/unique_fd.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

struct DiscoveredPeer : Beacon {
    std::string address;
    Seconds last_seen{};
};

/// Announces this device by broadcast and lists the others that it hears. A beacon is a claim: who
/// a peer really is, the session's handshake decides.
class ChatDiscovery {
public:
    /// Anybody can invent devices. Once the table is full, newcomers wait for a place.
    static constexpr std::size_t kMaxPeers = 256;

    bool init(std::uint16_t port);
    void shutdown() { *this = ChatDiscovery(); }

    /// Without a socket it sends and hears nothing.
    void tick(Seconds dt, const ChatRuntimeConfig& config, std::uint16_t tcp_port);

    const std::map<NodeId, DiscoveredPeer>& peers() const { return peers_; }
    bool has_peer(NodeId id) const { return peers_.contains(id); }
    const DiscoveredPeer* get_peer(NodeId id) const;

    /// The rows as far as beacons can fill them.
    std::vector<PeerSummary> build_peer_list() const;

private:
    void send_beacon(const ChatRuntimeConfig& config, std::uint16_t tcp_port);
    void receive_beacons(NodeId own_id);
    void expire_stale_peers();

    UniqueFd socket_;
    std::uint16_t port_ = 0;
    Seconds beacon_timer_{};
    Seconds clock_{};
    std::map<NodeId, DiscoveredPeer> peers_;
};

}  // namespace tindral::plugin::parley
