#include "parley/net/discovery.hpp"

#include <gmock/gmock.h>

#include "parley/net/socket.hpp"
#include "parley/support/raw_peer.hpp"

namespace tindral::plugin::parley {
namespace {

struct Discovery : testing::Test {
    void SetUp() override { ASSERT_TRUE(discovery.init(kDiscoveryPort)); }

    void tick(double seconds) { discovery.tick(Seconds(seconds), config, 4000); }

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

    EXPECT_THAT(sent_after(1.5), testing::IsEmpty());
    EXPECT_EQ(sent_after(0.5), one);
    EXPECT_EQ(sent_after(5), one);
    EXPECT_THAT(sent_after(1.5), testing::IsEmpty());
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

    tick(8);
    EXPECT_TRUE(discovery.has_peer(NodeId{5}));
    tick(0.01);
    EXPECT_FALSE(discovery.has_peer(NodeId{5}));
}

TEST_F(Discovery, AFloodOfDevicesNeitherGrowsTheTableNorPushesAPeerOut) {
    hear({NodeId{999}, "known"});
    for (std::uint64_t id = 2; id < ChatDiscovery::kMaxPeers + 50; ++id) {
        broadcast_datagram(encode_beacon({NodeId{id}}));
        tick(0);
    }
    hear({NodeId{999}, "renamed"});
    EXPECT_EQ(discovery.peers().size(), ChatDiscovery::kMaxPeers);
}

}  // namespace
}  // namespace tindral::plugin::parley
