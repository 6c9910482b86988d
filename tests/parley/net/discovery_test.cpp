/*
 * Runs a discovery object against datagrams on real sockets and checks what it announces and whom
 * it remembers. The fixture's tick() passes time by hand and makes discovery read its socket, so
 * time stands still between ticks. The tests then look at expiry, limits, eviction and conflicting
 * claims about one device.
 */
#include "parley/net/discovery.hpp"

#include <gmock/gmock.h>

#include "parley/net/socket.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

struct Discovery : testing::Test {
    void SetUp() override { ASSERT_TRUE(discovery.init(kDiscoveryPort)); }

    void tick(double seconds) { discovery.tick(Seconds(seconds), config, 4000); }

    // Arrival over a socket is not immediate, so this ticks with zero seconds until the stored
    // entry equals the beacon. The ages of other entries stay as they were.
    void hear(const Beacon& beacon) {
        broadcast_datagram(encode_beacon(beacon));
        ASSERT_TRUE(test::wait_until([&] {
            tick(0);
            const DiscoveredPeer* peer = discovery.get_peer(beacon.node_id);
            return peer != nullptr && *peer == beacon;
        }));
    }

    ChatRuntimeConfig config{.username = "Zoë", .node_id = NodeId{1}, .fingerprint = "0a"};
    ChatDiscovery discovery;
};

TEST_F(Discovery, AnnouncesEveryTwoSecondsAndIgnoresItself) {
    const UniqueFd listener = net::open_broadcast_socket(kDiscoveryPort);
    // The marker "end" closes the listening, so that an empty result is known without waiting for
    // a timeout.
    const auto sent_after = [&](double seconds) {
        tick(seconds);
        broadcast_datagram("end");
        std::vector<std::string> heard;
        EXPECT_TRUE(test::wait_until([&] {
            const auto datagram = net::receive_datagram(listener, 1024);
            return datagram && heard.emplace_back(datagram->bytes) == "end";
        }));
        heard.pop_back();
        return heard;
    };
    const std::vector<std::string> one{
        R"({"caps":7,"fp":"0a","magic":"ZR","name":"Zoë","node_id":1,"tcp_port":4000,"v":1})"};

    // 1.5 s and 0.5 s add up to one interval. The tick of 5 s sends one beacon, not two, and
    // carries nothing over, or the next 1.5 s would complete an interval.
    EXPECT_THAT(sent_after(1.5), testing::IsEmpty());
    EXPECT_EQ(sent_after(0.5), one);
    EXPECT_EQ(sent_after(5), one);
    EXPECT_THAT(sent_after(1.5), testing::IsEmpty());
    // The name alone fills the largest beacon, so the whole is over the limit and is not sent.
    config.username = std::string(kMaxBeaconSize, 'x');
    EXPECT_THAT(sent_after(2), testing::IsEmpty());
    EXPECT_THAT(discovery.peers(), testing::IsEmpty());
}

TEST_F(Discovery, KeepsTheLatestBeaconOfAPeerForEightSeconds) {
    hear({NodeId{5}, "old", 1, 7, "fp"});
    tick(3);
    broadcast_datagram("");
    broadcast_datagram(std::string(2000, '['));
    hear({NodeId{5}, "new", 2});
    EXPECT_EQ(discovery.build_peer_list().at(0).address, "127.0.0.1");

    // The second beacon restarted the age, so the entry is exactly 8 s old here and stays; it goes
    // just beyond that.
    tick(8);
    EXPECT_TRUE(discovery.has_peer(NodeId{5}));
    tick(0.01);
    EXPECT_FALSE(discovery.has_peer(NodeId{5}));
}

TEST_F(Discovery, AFloodFromOneAddressTakesNoMoreThanItsShare) {
    hear({NodeId{999}, "known"});
    // 98 ids come from one address. The newest must be in the table, so older ones from that
    // address make room, not the device known from elsewhere.
    for (std::uint64_t id = 2; id < 100; ++id) {
        broadcast_datagram_from(stranger_address(0), encode_beacon({NodeId{id}}));
        tick(0);
    }
    const auto flooded =
        std::ranges::count(discovery.build_peer_list(), stranger_address(0), &PeerSummary::address);
    EXPECT_EQ(flooded, ChatDiscovery::kMaxPeersPerAddress);
    EXPECT_TRUE(discovery.has_peer(NodeId{999}));
    EXPECT_TRUE(discovery.has_peer(NodeId{99}));
}

TEST_F(Discovery, AFullTableMakesRoomWithTheDeviceHeardLeastRecentlyButKeepsWhatItMust) {
    discovery.set_rules({.is_kept = [](NodeId node) { return node == NodeId{999}; }});
    hear({NodeId{999}, "kept"});
    hear({NodeId{998}, "old"});
    tick(1);
    // One stranger more than the table holds, on top of the two devices heard before. Sixteen
    // addresses share them, so that the limit per address does not keep the table from filling up.
    const std::uint64_t last = 2 + ChatDiscovery::kMaxPeers;
    for (std::uint64_t id = 2; id <= last; ++id) {
        broadcast_datagram_from(stranger_address(static_cast<int>(id % 16)),
                                encode_beacon({NodeId{id}}));
        tick(0);
    }
    EXPECT_EQ(discovery.peers().size(), ChatDiscovery::kMaxPeers);
    EXPECT_TRUE(discovery.has_peer(NodeId{999}));
    EXPECT_FALSE(discovery.has_peer(NodeId{998}));
    EXPECT_TRUE(discovery.has_peer(NodeId{last}));
}

TEST_F(Discovery, ABeaconFromElsewhereOrAnotherPortNeitherRenamesNorMovesAVerifiedDevice) {
    discovery.set_rules({.verified_endpoint = [](NodeId node) {
        return node == NodeId{5} ? VerifiedEndpoint{"127.0.0.1", 1} : VerifiedEndpoint{};
    }});
    hear({NodeId{5}, "real", 1});
    const Seconds announced = discovery.get_peer(NodeId{5})->announced_since;
    for (const auto& [address, port] : {std::pair{stranger_address(0), 2}, {"127.0.0.1", 3}}) {
        const auto claimed = static_cast<std::uint16_t>(port);
        tick(1);
        broadcast_datagram_from(address, encode_beacon({NodeId{5}, "Mallory", claimed}));
        // From its own address, another port is tried beside the verified one.
        const auto tried_beside = [&] {
            const DiscoveredPeer& peer = *discovery.get_peer(NodeId{5});
            const auto& others = peer.other_ports;
            return address == "127.0.0.1"
                       ? !others.empty() && others.front().tcp_port == claimed
                       : peer.alternative && peer.alternative->tcp_port == claimed &&
                             peer.alternative->address == address;
        };
        // Without this wait, the check below could pass merely because the forged beacon had not
        // arrived yet.
        ASSERT_TRUE(test::wait_until([&] {
            tick(0);
            return tried_beside();
        }));
        const DiscoveredPeer& real = *discovery.get_peer(NodeId{5});
        EXPECT_EQ(std::tuple(real.name, real.address, real.tcp_port, real.announced_since),
                  std::tuple("real", "127.0.0.1", 1, announced))
            << address << ":" << port;
    }
}

TEST_F(Discovery, ADeviceThatHopsBetweenPortsAndAddressesIsNoNewAnnouncement) {
    hear({NodeId{7}, "hopper", 1});
    const Seconds announced = discovery.get_peer(NodeId{7})->announced_since;
    // No endpoint is verified here, so the entry follows the latest claim: hop 0 moves it to port
    // 2, hop 3 to port 5. The time of the announcement must not move along.
    for (int hop = 0; hop < 4; ++hop) {
        tick(1);
        broadcast_datagram_from(
            stranger_address(hop),
            encode_beacon({NodeId{7}, "hopper", static_cast<std::uint16_t>(hop + 2)}));
        ASSERT_TRUE(test::wait_until([&] {
            tick(0);
            return discovery.get_peer(NodeId{7})->tcp_port == hop + 2;
        }));
        EXPECT_EQ(discovery.get_peer(NodeId{7})->announced_since, announced) << hop;
    }
}

}  // namespace
}  // namespace tindral::plugin::parley
