#include <chrono>
#include <stdexcept>
#include <tuple>

#include "bench/support/report.hpp"
#include "castway/entry_points.hpp"
#include "sdk/text.hpp"
#include "support/clips.hpp"
#include "support/gl_context.hpp"
#include "support/streaming_site.hpp"
#include "support/test_host.hpp"

namespace tindral::bench {
namespace {

using Clock = std::chrono::steady_clock;

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

void open_panel(test::TestHost& host, const std::string& pane_state) {
    host::Plugin* player = host.launch(plugin::castway::plugin_exports());
    require(player != nullptr && host.create_pane(*player), "no panel");
    player->exports.plugin_restore_pane_state(player, host::pane_of(host.widgets.focused_window()),
                                              pane_state.c_str());
}

void idle_frame(benchmark::State& state) {
    std::string items = R"({"title":"Current"})";
    for (int i = 0; i < 1000; ++i) {
        items += sdk::format(R"(,{"uri":"item:%d","title":"Title %d","duration_ms":200000})", i, i);
    }
    const test::ScopedEnv nothing_is_kept("HOME", std::nullopt);
    test::TestHost host;
    open_panel(host, R"({"queue":[)" + items + "]}");
    host.press("B");
    host.press("Tab");
    require(host.run_until([&] { return host.user.sees("Next up: 1000"); }), "no queue");

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        host.frame(test::TestHost::kFrameTime);
    }
    const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
    report({.name = "castway: idle frame with 1,000 queued items",
            .value = spent.count() / static_cast<double>(state.iterations()),
            .unit = "ms",
            .at_most = 0.2});
}
BENCHMARK(idle_frame);

int g_uploads = 0;

/// Counts the calls of an OpenGL function that have pixels as their last argument.
template <auto& Function, class... Arguments>
void count_uploads(void (*original)(Arguments...)) {
    static const auto upload = original;
    Function = [](Arguments... arguments) {
        g_uploads +=
            std::get<sizeof...(Arguments) - 1>(std::tuple(arguments...)) != nullptr ? 1 : 0;
        upload(arguments...);
    };
}

void uploads_per_frame(benchmark::State& state) {
    constexpr int kVideoFrames = 60;
    constexpr int kDrawsPerTick = 4;
    const test::GlContext gl;
    const test::StreamingSite site;
    test::make_clip(site.folder / "film.mp4",
                    {.video_seconds = kVideoFrames / 30.0, .audio_seconds = 0});
    test::write_file(site.folder / "film.json",
                     R"({"formats":[{"url":")" + site.server.url("/film.mp4") + R"("}]})");
    const test::ScopedEnv nothing_is_kept("HOME", std::nullopt);
    test::TestHost host;
    open_panel(host, R"({"playing":true,"url":")" + site.page_url("film") + R"("})");
    const std::vector<const host::Node*> nodes = host.user.shown();
    const host::Node& hero = **std::ranges::find(nodes, host::NodeKind::Surface, &host::Node::kind);
    const auto draw = [&] {
        const TindralUiRenderContext context{hero.id, 64, 48};
        hero.on_render(&context);
    };
    draw();

    count_uploads<glad_glTexImage2D>(glad_glTexImage2D);
    count_uploads<glad_glTexSubImage2D>(glad_glTexSubImage2D);
    for (auto _ : state) {
        const auto drawn_to_the_end = [&] {
            for (int i = 0; i < kDrawsPerTick; ++i) {
                draw();
            }
            return host.user.sees("Stopped");
        };
        require(host.run_until(drawn_to_the_end, 0.004) && g_uploads > 0, "no video");
    }
    // Each picture of the clip is three planes, each a texture of its own.
    constexpr int kPlanes = 3;
    report({.name = "castway: uploads of a video frame drawn again and again",
            .value = static_cast<double>(g_uploads) / (kVideoFrames * kPlanes),
            .at_most = 1});
}
BENCHMARK(uploads_per_frame)->Iterations(1);

}  // namespace
}  // namespace tindral::bench
