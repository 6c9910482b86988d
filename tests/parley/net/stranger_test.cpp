// A device on a network where others lie, flood or never answer.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <fstream>
#include <list>
#include <sstream>

#include "parley/net/chat_session.hpp"
#include "parley/net/discovery.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

/// The connections this network namespace has begun: each dial is one.
long tcp_active_opens() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.starts_with("Tcp:")) {
            std::istringstream name_words(names);
            std::istringstream value_words(values);
            for (std::string name, value; name_words >> name && value_words >> value;) {
                if (name == "ActiveOpens") {
                    return std::stol(value);
                }
            }
        }
    }
    ADD_FAILURE() << "no TCP counters";
    return 0;
}

/// How long, in frame time, until the two are connected both ways; 10 s at most.
Seconds time_to_connect(Lan& lan, const Device& ann, const Device& bob) {
    Seconds waited{};
    while (!(ann.is_connected_to(bob) && bob.is_connected_to(ann)) && waited < Seconds(10)) {
        lan.tick();
        waited += kFrame;
    }
    return waited;
}

TEST(Strangers, DevicesThatNeverAnswerKeepNoOthersApart) {
    for (const int addresses : {1, 64}) {
        SCOPED_TRACE(addresses);
        Lan lan;
        Strangers strangers(lan);
        strangers.add_silent(64, addresses);
        strangers.add_refusing(NodeId{65}, stranger_address(0));
        Device& ann = lan.add("Ann");
        Device& bob = lan.add("Bob");
        ann.trust(bob);
        bob.trust(ann);

        EXPECT_LT(time_to_connect(lan, ann, bob), Seconds(5));
    }
}

TEST(Strangers, APortThatRefusesIsDialledLessAndLessOftenAndLoggedOnce) {
    Lan lan;
    Strangers strangers(lan);
    strangers.add_refusing(NodeId{5}, stranger_address(0));
    Device& ann = lan.add("Ann");
    // Per minute, at the host's frame rate.
    const auto activity = [&] {
        const long opens = tcp_active_opens();
        const std::size_t lines = ann.log.size();
        for (int tick = 0; tick < 60 / kFrame.count(); ++tick) {
            lan.tick();
        }
        const auto news = std::span(ann.log).subspan(lines);
        const auto status_lines = std::ranges::count_if(
            news, [](const std::string& line) { return line.starts_with("tick: "); });
        return std::pair(tcp_active_opens() - opens, std::ssize(news) - status_lines);
    };
    const auto [first_dials, first_lines] = activity();
    EXPECT_THAT(first_dials, testing::AllOf(testing::Ge(4), testing::Le(6)));
    EXPECT_EQ(ann.logged("connecting to refusing"), 1);
    EXPECT_EQ(ann.logged("does not answer"), 1);
    EXPECT_LE(first_lines, 6);
    for (int minute = 1; minute < 3; ++minute) {
        EXPECT_THAT(activity(), testing::Pair(testing::Le(1), 0)) << minute;
    }
}

TEST(Strangers, NeitherSessionsNorBeaconsOfAStrangerKeepATrustedOrANewDeviceOut) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    Lan lan;
    Device& ann = lan.add("Ann");
    std::list<TestIdentity> keys;
    std::list<RawPeer> sessions;
    const auto addresses =
        ChatSessionManager::kMaxSessions / ChatSessionManager::kMaxSessionsPerAddress;
    // A stranger that answers, so that none of its sessions times out.
    int ticks = 0;
    const auto keep_alive = [&] {
        if (ticks++ % 60 == 0) {
            for (RawPeer& session : sessions) {
                session.write(build_frame(FrameType::ping));
            }
        }
        return true;
    };
    for (std::size_t index = 0; index < ChatSessionManager::kMaxSessions + 8; ++index) {
        sessions.emplace_back(lan, ann, keys.emplace_back(), stranger_address(index % addresses))
            .shake_hands();
        keep_alive();
    }
    sessions.back().sync();
    ASSERT_EQ(ann.logged("Connected to raw."), ChatSessionManager::kMaxSessions + 8);
    // Each address lost the oldest of its own.
    EXPECT_EQ(ann.logged("session_limit"), 8);

    Strangers strangers(lan);
    strangers.add_silent(2 * ChatDiscovery::kMaxPeers, 64);
    for (int tick = 0; tick < 60; ++tick) {
        lan.tick();
        keep_alive();
    }
    Device& bob = lan.add("Bob");
    const Device& cy = lan.add("Cy");
    ann.trust(bob);
    bob.trust(ann);
    const auto lists = [&](const Device& device) {
        return std::ranges::any_of(ann.peers,
                                   [&](const PeerSummary& row) { return row.id == device.id(); });
    };
    EXPECT_TRUE(
        lan.run_until([&] { return keep_alive() && ann.is_connected_to(bob) && lists(cy); }));
    EXPECT_EQ(ann.logged("keepalive_timeout"), 0);
}

}  // namespace
}  // namespace tindral::plugin::parley
