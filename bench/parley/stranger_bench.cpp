// Devices that meet on a network where invented devices never answer, where beacons claim the
// devices themselves, and where strangers open connections that never say a word.
#include <algorithm>
#include <ctime>
#include <optional>

#include "bench/support/report.hpp"
#include "parley/support/raw_peer.hpp"
#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kRounds = 3;
constexpr Seconds kGiveUpAfter{30};

/// Frame time until the two are connected both ways, on a network with `silent` strangers.
Seconds time_to_connect(int silent, int addresses) {
    Lan lan;
    std::optional<Strangers> strangers;
    if (silent > 0) {
        strangers.emplace(lan).add_silent(silent, addresses);
        strangers->add_refusing(NodeId{static_cast<std::uint64_t>(silent) + 1},
                                stranger_address(0));
    }
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
    ann.trust(bob);
    bob.trust(ann);
    Seconds waited{};
    while (!(ann.is_connected_to(bob) && bob.is_connected_to(ann)) && waited < kGiveUpAfter) {
        lan.tick();
        waited += kFrame;
    }
    return waited;
}

void stranger_dials(benchmark::State& state) {
    std::vector<double> alone;
    std::vector<double> from_one;
    std::vector<double> from_many;
    while (state.KeepRunning()) {
        alone.push_back(time_to_connect(0, 0).count());
        from_one.push_back(time_to_connect(64, 1).count());
        from_many.push_back(time_to_connect(64, 64).count());
    }
    const auto figure = [&](const char* name, const std::vector<double>& times) {
        bench::report({.name = name,
                       .value = std::ranges::max(times),
                       .unit = "s",
                       .baseline = std::ranges::max(alone),
                       .at_most = 2});
    };
    figure("parley: connecting beside 64 silent devices at one address", from_one);
    figure("parley: connecting beside 64 silent devices at 64 addresses", from_many);
}
BENCHMARK(stranger_dials)->Iterations(kRounds);

Seconds connect_both_ways(Lan& lan, const Device& ann, const Device& bob) {
    Seconds waited{};
    while (!(ann.is_connected_to(bob) && bob.is_connected_to(ann)) && waited < kGiveUpAfter) {
        lan.tick();
        waited += kFrame;
    }
    return waited;
}

/// Frame time until two devices that trust each other are connected again, when one comes back
/// after 40 s away and, if `spoofed`, beacons from elsewhere claim both at a port that never
/// answers.
Seconds time_to_reconnect(bool spoofed) {
    Lan lan;
    Device& ann = lan.add("Ann");
    Device& bob = lan.add("Bob");
    ann.trust(bob);
    bob.trust(ann);
    connect_both_ways(lan, ann, bob);
    bob.transport->stop();
    std::optional<Strangers> strangers;
    if (spoofed) {
        strangers.emplace(lan, Seconds(0.05));
        strangers->add_silent(1, 1, value_of(ann.id()));
        strangers->add_silent(1, 1, value_of(bob.id()));
    }
    for (int tick = 0; tick < 40 / kFrame.count(); ++tick) {
        lan.tick();
    }
    bob.start();
    return connect_both_ways(lan, ann, bob);
}

void spoofed_beacons(benchmark::State& state) {
    std::vector<double> times;
    while (state.KeepRunning()) {
        times.push_back(time_to_reconnect(true).count());
    }
    bench::report({.name = "parley: reconnecting after 40 s away, beside beacons that claim both",
                   .value = std::ranges::max(times),
                   .unit = "s",
                   .at_most = 5});
}
BENCHMARK(spoofed_beacons)->Iterations(kRounds);

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct ChurnFigures {
    std::vector<double> cores;
    std::vector<double> connecting;
};

/// Under a churn of slow connections: the processor time that the device takes per second of
/// frame time, and the frame time that a peer which dials in takes to connect.
void measure_churn(ChurnFigures& figures, int addresses, int per_address, Seconds trickle) {
    std::vector<double>& cores = figures.cores;
    std::vector<double>& connecting = figures.connecting;
    {
        Lan lan;
        Device& ann = lan.add("Ann");
        Churn churn(lan, ann, addresses, per_address, trickle);
        double busy = 0;
        const auto tick = [&] {
            const double before = thread_seconds();
            ann.transport->tick(kFrame);
            busy += thread_seconds() - before;
            lan.on_tick(kFrame);
        };
        constexpr Seconds kMeasured{20};
        for (int frame = 0; frame < kMeasured / kFrame; ++frame) {
            tick();
        }
        cores.push_back(busy / kMeasured.count());

        const TestIdentity friendly;
        Seconds waited{};
        for (bool connected = false; !connected && waited < kGiveUpAfter;) {
            RawPeer peer(lan, ann, friendly, stranger_address(addresses + 10));
            peer.write(build_frame(FrameType::auth_hello, *peer.handshake.make_hello(peer.self)));
            const int before = ann.logged("Connected to raw.");
            if (const std::optional<Frame> answer = peer.read()) {
                const auto agreement =
                    peer.handshake.accept_response(peer.self, answer->payload, ann.id());
                peer.write(build_frame(FrameType::auth_complete, agreement->reply));
            }
            for (int frame = 0; frame < 3; ++frame, waited += kFrame) {
                tick();
            }
            connected = ann.logged("Connected to raw.") > before;
            for (int frame = 0; !connected && frame < 30; ++frame, waited += kFrame) {
                tick();
            }
        }
        connecting.push_back(waited.count());
    }
}

void handshake_churn(benchmark::State& state) {
    ChurnFigures silent;
    ChurnFigures trickling;
    while (state.KeepRunning()) {
        measure_churn(silent, 64, 4, {});
        // Each sends a byte every 0.9 s, and opens again a second after it was closed.
        measure_churn(trickling, 256, 1, Seconds(0.9));
    }
    bench::report(
        {.name = "parley: processor beside a churn of silent connections from 64 addresses",
         .value = std::ranges::max(silent.cores),
         .unit = "cores",
         .at_most = 0.5});
    bench::report({.name = "parley: a peer dialling in during that churn",
                   .value = std::ranges::max(silent.connecting),
                   .unit = "s",
                   .at_most = 5});
    bench::report({.name = "parley: a peer dialling in beside slow hellos from 256 addresses",
                   .value = std::ranges::max(trickling.connecting),
                   .unit = "s",
                   .at_most = 5});
    bench::report(
        {"parley: processor beside those slow hellos", std::ranges::max(trickling.cores), "cores"});
}
BENCHMARK(handshake_churn)->Iterations(kRounds);

}  // namespace
}  // namespace tindral::plugin::parley
