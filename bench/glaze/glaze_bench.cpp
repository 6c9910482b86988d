#include "base/files.hpp"
#include "bench/support/allocations.hpp"
#include "bench/support/report.hpp"
#include "glaze/entry_points.hpp"
#include "host/desktop/gl_effects.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral {
namespace {

constexpr int kFramesPerCheck = 32;
constexpr double kFrameTime = 0.5 / kFramesPerCheck;

void idle_frames(benchmark::State& state) {
    test::write_file(*user_config_dir() / "plugins/glaze/shaders/white.glsl",
                     "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1); }\n");
    const test::GlContext context;
    test::TestHost host({.effects = std::make_shared<host::GlEffects>()});
    host::Plugin* plugin = host.launch(glaze::plugin_exports());
    if (!host.actions.invoke("glaze.toggle")) {
        state.SkipWithError("glaze did not start");
        return;
    }
    const auto frame = [&] { plugin->exports.plugin_on_frame(plugin, kFrameTime); };

    std::size_t between_checks = 0;
    std::size_t in_a_check = 0;
    for ([[maybe_unused]] auto round : state) {
        for (int i = 1; i < kFramesPerCheck; ++i) {
            between_checks += bench::allocations_in(frame);
        }
        in_a_check = bench::allocations_in(frame);
    }
    bench::report({.name = "glaze: allocations in 3,100 frames between folder checks",
                   .value = static_cast<double>(between_checks),
                   .at_most = 0});
    bench::report({.name = "glaze: allocations in one folder check, the host's too",
                   .value = static_cast<double>(in_a_check)});
}
BENCHMARK(idle_frames)->Iterations(100);

}  // namespace
}  // namespace tindral
