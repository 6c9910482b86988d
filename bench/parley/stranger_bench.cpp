// Two devices that meet on a network where 64 invented devices never answer.
#include <algorithm>
#include <optional>

#include "bench/support/report.hpp"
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

}  // namespace
}  // namespace tindral::plugin::parley
