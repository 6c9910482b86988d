/*
 * Runs timbre's frame callback repeatedly with the delay selected and no further input, and
 * requires that it allocate nothing on this thread.
 */
#include "bench/support/allocations.hpp"
#include "bench/support/report.hpp"
#include "support/test_host.hpp"
#include "timbre/entry_points.hpp"

namespace tindral {
namespace {

void idle_frames(benchmark::State& state) {
    test::TestHost host;
    host::Plugin* timbre = host.launch(plugin::timbre::plugin_exports());
    host.run_frames();
    if (!host.user.select("Delay")) {
        state.SkipWithError("the panel offers no delay");
        return;
    }
    // Lets the frames that follow the selection do their one-time work before counting starts.
    host.run_frames();

    std::size_t allocations = 0;
    for ([[maybe_unused]] auto frame : state) {
        // Only the callback is measured, not the benchmark loop around it.
        allocations += bench::allocations_in(
            [&] { timbre->exports.plugin_on_frame(timbre, test::TestHost::kFrameTime); });
    }
    bench::report({.name = "timbre: allocations in 10,000 idle frames",
                   .value = static_cast<double>(allocations),
                   .at_most = 0});
}
// Must agree with the 10,000 in the figure's name.
BENCHMARK(idle_frames)->Iterations(10000);

}  // namespace
}  // namespace tindral
