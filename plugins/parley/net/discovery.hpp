#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unique_fd.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

/// Where else a node is claimed to be, by beacons from an address other than the one where it was
/// verified.
struct AlternativeAddress {
    std::string address;
    std::uint16_t tcp_port = 0;
    Seconds last_seen{};
};

struct DiscoveredPeer : Beacon {
    std::string address;
    Seconds last_seen{};  ///< by any beacon that claims the node
    /// When the announcement began: the first beacon after a silence. A device that hops
    /// between ports or addresses is not news.
    Seconds announced_since{};
    Seconds heard_at_address{};
    /// Where a beacon from elsewhere says it is.
    std::optional<AlternativeAddress> alternative;
    /// Other ports that beacons from its verified address announce, the latest first; each is
    /// tried beside the verified port, never instead of it. A device that started again listens
    /// on a new one.
    std::vector<AlternativeAddress> other_ports;
};

/// Where a node was last verified: its address, and the port where it listened then (0 when
/// that is not known). Empty if it never was.
struct VerifiedEndpoint {
    std::string address;
    std::uint16_t tcp_port = 0;
};

/// What the owner knows of a node that its beacons cannot tell. Either may be empty.
struct DiscoveryRules {
    /// A beacon that claims the node from elsewhere, or from its address with another port than
    /// the known one, moves it nowhere: it is an alternative only.
    std::function<VerifiedEndpoint(NodeId)> verified_endpoint;
    /// Trusted, or being decided on: never pushed out to make room.
    std::function<bool(NodeId)> is_kept;
};

/// Announces this device by broadcast and lists the others that it hears. A beacon is a claim: who
/// a peer really is, the session's handshake decides.
class ChatDiscovery {
public:
    /// Anybody can invent devices. A newcomer takes the place of the device heard least
    /// recently, from its own address once that has its share.
    static constexpr std::size_t kMaxPeers = 256;
    static constexpr std::size_t kMaxPeersPerAddress = kMaxPeers / 8;
    static constexpr std::size_t kMaxOtherPorts = 4;

    bool init(std::uint16_t port);
    /// Forgets the rules as well.
    void shutdown() { *this = ChatDiscovery(); }

    void set_rules(DiscoveryRules rules) { rules_ = std::move(rules); }

    /// Without a socket it sends and hears nothing.
    void tick(Seconds dt, const ChatRuntimeConfig& config, std::uint16_t tcp_port);

    const std::map<NodeId, DiscoveredPeer>& peers() const { return peers_; }
    bool has_peer(NodeId id) const { return peers_.contains(id); }
    const DiscoveredPeer* get_peer(NodeId id) const;

    /// The rows as far as beacons can fill them.
    std::vector<PeerSummary> build_peer_list() const;

    /// The system's error number when beacons began to fail, once; again only after one has gone
    /// out since.
    std::optional<int> take_send_failure() { return std::exchange(new_send_failure_, {}); }

private:
    void send_beacon(const ChatRuntimeConfig& config, std::uint16_t tcp_port);
    void receive_beacons(NodeId own_id);
    void hear(const Beacon& beacon, const std::string& address);
    void hear_alternative(const Beacon& beacon, const std::string& address,
                          const VerifiedEndpoint& verified);
    void hear_other_port(DiscoveredPeer& peer, std::uint16_t port);
    bool make_room(NodeId node, const std::string& address);
    void expire_stale_peers();

    UniqueFd socket_;
    std::uint16_t port_ = 0;
    Seconds beacon_timer_{};
    Seconds clock_{};
    std::map<NodeId, DiscoveredPeer> peers_;
    DiscoveryRules rules_;
    bool sending_fails_ = false;
    std::optional<int> new_send_failure_;
};

}  // namespace tindral::plugin::parley
