// A device on a network where others lie, flood or never answer.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <fstream>
#include <list>
#include <sstream>

#include "parley/net/chat_session.hpp"
#include "parley/net/discovery.hpp"
#include "parley/net/socket.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

/// How long, in frame time, until the two are connected both ways; 10 s at most.
Seconds time_to_connect(Lan& lan, const Device& ann, const Device& bob) {
    Seconds waited{};
    while (!(ann.is_connected_to(bob) && bob.is_connected_to(ann)) && waited < Seconds(10)) {
        lan.tick();
        waited += kFrame;
    }
    return waited;
}

void raise_descriptor_limit() {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

/// The lines written while `run` goes on, without the status that comes every few seconds.
template <class Run>
long lines_during(const Device& device, Run run) {
    const std::size_t before = device.log.size();
    run();
    const auto news = std::span(device.log).subspan(before);
    return std::ssize(news) - std::ranges::count_if(news, [](const std::string& line) {
               return line.starts_with("tick: ");
           });
}

TEST(Strangers, BeaconsThatClaimTwoTrustedDevicesElsewhereKeepThemApartNoLonger) {
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "a port that never answers" : "a port that refuses");
        Lan lan;
        Device& alpha = lan.add("Alpha");
        Device& bee = lan.add("Bee");
        alpha.trust(bee);
        bee.trust(alpha);
        ASSERT_LT(time_to_connect(lan, alpha, bee), Seconds(5));

        bee.transport->stop();
        Strangers strangers(lan, Seconds(0.05));
        for (const Device* device : {&alpha, &bee}) {
            if (silent) {
                strangers.add_silent(1, 1, value_of(device->id()));
            } else {
                strangers.add_refusing(device->id(), stranger_address(0));
            }
        }
        for (int tick = 0; tick < 40 / kFrame.count(); ++tick) {
            lan.tick();
        }
        bee.start();
        EXPECT_LT(time_to_connect(lan, alpha, bee), Seconds(5));
    }
}

TEST(Strangers, BeaconsFromATrustedDevicesOwnAddressWithDeadPortsKeepItApartNoLonger) {
    Lan lan;
    Device& alpha = lan.add("Alpha");
    Device& bee = lan.add("Bee");
    alpha.trust(bee);
    bee.trust(alpha);
    ASSERT_LT(time_to_connect(lan, alpha, bee), Seconds(5));

    // From the devices' own address, hundreds of beacons a second, each port dead.
    Strangers strangers(lan, Seconds(0));
    for (int copy = 0; copy < 8; ++copy) {
        for (const Device* device : {&alpha, &bee}) {
            strangers.add_refusing(device->id(), "127.0.0.1");
        }
    }
    // Bee freezes until Alpha gives up its session, and comes back with the port it had.
    for (Seconds frozen{}; frozen < Seconds(16); frozen += Seconds(0.25)) {
        strangers.announce();
        alpha.transport->tick(Seconds(0.25));
    }
    ASSERT_EQ(alpha.logged("Lost connection to Bee."), 1);
    const long opens = tcp_active_opens();
    EXPECT_LT(time_to_connect(lan, alpha, bee), Seconds(5));
    EXPECT_LE(tcp_active_opens() - opens, 2);  // one dial each, where the other was verified
}

TEST(Strangers, ABlockedAnnouncementFromManyIdsIsLoggedOnceInAWhile) {
    Lan lan;
    Device& ann = lan.add("Ann");
    ann.trust_store.upsert({.identity_key = "0b:ad", .trust_state = security::TrustState::Blocked});
    const UniqueFd mute = net::listen_on(0);
    Strangers strangers(lan);
    for (int index = 0; index < static_cast<int>(ChatDiscovery::kMaxPeers); ++index) {
        strangers.add({NodeId{1 + static_cast<std::uint64_t>(index)}, "Eve", net::local_port(mute),
                       7, "0b:ad"},
                      stranger_address(index % 8));
    }
    const auto minute = [&] {
        for (int tick = 0; tick < 60 / kFrame.count(); ++tick) {
            lan.tick();
        }
    };
    EXPECT_LE(lines_during(ann, minute), 16);
    EXPECT_GT(ann.logged("connection_prefilter peer=Eve action=skip reason=blocked"), 0);
    // Under a line a second, however long it goes on.
    EXPECT_LE(lines_during(ann, minute), 16);
    EXPECT_EQ(ann.logged("connecting to Eve"), 0);
}

TEST(Strangers, ADeviceThatTrustEndsIsDialledLessAndLessOften) {
    Lan lan;
    Device& ann = lan.add("Ann");
    Device& eve = lan.add("Eve");
    // Eve refuses Ann by what Ann announces, so that only Ann dials.
    eve.trust_store.upsert({.identity_key = ann.identity.short_fingerprint(),
                            .trust_state = security::TrustState::Blocked});
    // As the application does, once it has seen whom the session is with.
    lan.on_tick = [&](Seconds) {
        if (ann.is_connected_to(eve)) {
            ann.transport->disconnect_peer(eve.id());
        }
    };
    const auto sessions_in_a_minute = [&] {
        const int before = ann.logged("Connected to Eve.");
        for (int tick = 0; tick < 60 / kFrame.count(); ++tick) {
            lan.tick();
        }
        return ann.logged("Connected to Eve.") - before;
    };
    EXPECT_THAT(sessions_in_a_minute(), testing::AllOf(testing::Ge(3), testing::Le(6)));
    for (int minute = 1; minute < 3; ++minute) {
        EXPECT_LE(sessions_in_a_minute(), 2) << minute;
    }
}

TEST(Strangers, AKeyThatReconnectsInALoopIsSlowedAndCostsTwoLinesASession) {
    Lan lan;
    Device& ann = lan.add("Ann");
    const TestIdentity key;
    const auto session = [&] {
        RawPeer peer(lan, ann, key, stranger_address(0));
        peer.shake_hands();
        peer.write(build_frame(FrameType::goodbye));
        EXPECT_TRUE(peer.is_dropped());
    };
    const long first_lines = lines_during(ann, session);
    // Its start and its end: one line each, and the notices of either.
    EXPECT_LE(first_lines, 4);
    EXPECT_EQ(ann.logged("Connected to raw."), 1);
    // As often as an address may begin handshakes.
    for (int again = 0; again < 30; ++again) {
        lan.run_for(Seconds(1 / ChatSessionManager::kHellosPerSecond));
        session();
    }
    EXPECT_EQ(ann.logged("Connected to raw."), ChatSessionManager::kMaxSessionsPerPeerPerMinute);
    lan.run_for(Seconds(60));
    session();
    EXPECT_EQ(ann.logged("Connected to raw."),
              ChatSessionManager::kMaxSessionsPerPeerPerMinute + 1);
}

/// A peer that dials in beside connections that never finish their hellos, from `addresses`, which
/// each dial again at once when they are closed.
void churn_of_slow_handshakes(int addresses, int per_address, Seconds trickle) {
    raise_descriptor_limit();
    Lan lan;
    Device& ann = lan.add("Ann");
    Churn churn(lan, ann, addresses, per_address, trickle);
    lan.run_for(Seconds(20));
    // Thousands of connections, as from an attacker who dials again at once.
    ASSERT_GE(churn.opened(), trickle == Seconds{} ? 10'000 : 1'000) << churn.opened();
    Seconds waited{};
    lan.on_tick = [&, churn_tick = std::move(lan.on_tick)](Seconds dt) {
        churn_tick(dt);
        waited += dt;
    };
    const TestIdentity friendly;
    // As a device does, it dials again a little later when its connection is closed at once.
    const auto dial_in = [&] {
        for (;;) {
            RawPeer peer(lan, ann, friendly, stranger_address(addresses + 10));
            peer.write(build_frame(FrameType::auth_hello, *peer.handshake.make_hello(peer.self)));
            if (std::optional<Frame> answer = peer.read()) {
                const auto agreement =
                    peer.handshake.accept_response(peer.self, answer->payload, ann.id());
                peer.write(build_frame(FrameType::auth_complete, agreement->reply));
                peer.write(build_frame(FrameType::goodbye));
                EXPECT_TRUE(peer.is_dropped());
                return;
            }
            lan.run_for(Seconds(0.5));
        }
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int before = ann.logged("Connected to raw.");
        waited = {};
        dial_in();
        EXPECT_EQ(ann.logged("Connected to raw."), before + 1) << attempt;
        EXPECT_LT(waited, Seconds(5)) << attempt;
    }
}

TEST(Strangers, AChurnOfSlowHandshakesKeepsOutNoPeerThatDialsIn) {
    for (const auto& [addresses, per_address, trickle] :
         {std::tuple{64, 4, Seconds{}}, {256, 1, Seconds(0.9)}}) {
        SCOPED_TRACE(addresses);
        churn_of_slow_handshakes(addresses, per_address, trickle);
    }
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
    raise_descriptor_limit();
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
