// Keeps all five plugins busy for ten minutes. What the host holds must level off.
#include <algorithm>
#include <fstream>

#include "bench/support/report.hpp"
#include "e2e/together/full_house.hpp"
#include "sdk/text.hpp"

namespace tindral::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kDuration = 10min;

struct Usage {
    double resident_mib = 0;
    double descriptors = 0;
    double threads = 0;
};

Usage usage_of(pid_t pid) {
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    const auto entries = [&](const char* folder) {
        // Each entry of fd is one open descriptor and each entry of task one thread, so counting
        // entries counts those. The iterator throws if the process is gone.
        return static_cast<double>(std::distance(fs::directory_iterator(process / folder), {}));
    };
    double pages = 0;
    // The first number in statm is the total size and the second the resident set, both in pages,
    // so the second read overwrites the first. With pages of 4096 bytes, 25600 pages give 100 MiB.
    std::ifstream(process / "statm") >> pages >> pages;
    return {pages * ::getpagesize() / (1 << 20), entries("fd"), entries("task")};
}

/// One round of everything, which ends as it began. False when a step failed.
bool play_a_round(test::FullHouse& house, int round) {
    // The round number keeps the waits below from being satisfied by a file or message of an
    // earlier round.
    const std::string name = sdk::format("file-%d.bin", round);
    const std::string message = sdk::format("Message %d.", round);
    house.play_clip();
    house.send_file(name, std::string(1 << 20, 'x'));

    // Order matters: glaze is toggled and its parameters opened before the same two actions undo
    // that, and Remove follows the selected delay. The draw mode alone moves on by one each round,
    // so three rounds pass through all three modes.
    const Json::array_t steps[] = {
        {"type", "Type a message", message},
        {"click", "Send"},
        {"select", "Delay"},
        {"action", "glaze.toggle"},
        {"action", "glaze.params"},
        {"action", "aurora.draw_mode"},
        {"wait", 2},
        {"action", "glaze.params"},
        {"action", "glaze.toggle"},
        {"click", "Remove"},
        {"close", "Castway"},
        {"action", "castway.open_panel"},
    };
    return std::ranges::all_of(steps, [&](const auto& step) { return house.ann().run(step); }) &&
           house.ann().wait_for("Received: " + name) && house.bob().comes_to_show(message);
}

void soak(benchmark::State& state) {
    test::FullHouse house(/*clip_seconds=*/10);
    std::vector<Usage> samples;
    while (state.KeepRunning()) {
        const auto end = std::chrono::steady_clock::now() + kDuration;
        // The clock is read only between rounds, so the last round may run past the end.
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            if (!play_a_round(house, round)) {
                state.SkipWithError(sdk::format("round %d failed", round).c_str());
                return;
            }
            // Sampling after a completed round takes each sample at the same point of the cycle,
            // which makes them comparable.
            samples.push_back(usage_of(house.ann().pid()));
        }
    }

    // The first quarter is for warming up.
    const std::size_t quarter = samples.size() / 4;
    const auto compare = [&](const char* what, double Usage::*amount, const char* unit,
                             double limit) {
        // Peaks are compared, not single samples. With 10 samples a quarter is 2, so samples 8 and
        // 9 are held against samples 2 and 3.
        const auto most = [&](std::span<const Usage> part) {
            return std::ranges::max(part, {}, amount).*amount;
        };
        report({.name = sdk::format("soak: %s, last quarter against second", what),
                .value = most(std::span(samples).last(quarter)),
                .unit = unit,
                .baseline = most(std::span(samples).subspan(quarter, quarter)),
                .at_most = limit});
    };
    report({.name = "soak: rounds", .value = static_cast<double>(samples.size())});
    compare("memory", &Usage::resident_mib, "MiB", 1.02);
    // Small counts get more room than memory: after a peak of 40, 43 passes at 1.075 and 45 misses
    // at 1.125.
    compare("descriptors", &Usage::descriptors, "", 1.1);
    compare("threads", &Usage::threads, "", 1.1);
}

// A fixed count keeps the library from choosing one; the single iteration holds the whole run.
BENCHMARK(soak)->Iterations(1);

}  // namespace
}  // namespace tindral::bench
