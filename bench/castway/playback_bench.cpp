#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "bench/support/report.hpp"
#include "castway/playback/media_player.hpp"
#include "support/clips.hpp"
#include "support/programs.hpp"
#include "support/test_host.hpp"

namespace tindral::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kFrames = 20 * 30;

rusage usage(int who) {
    rusage used{};
    ::getrusage(who, &used);
    return used;
}

template <class Work>
double cpu_seconds(int who, Work work) {
    const auto total = [who] {
        const rusage used = usage(who);
        return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
               static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    };
    const double before = total();
    work();
    return total() - before;
}

/// As a host would, at 60 frames a second. Returns how many of the clip's were presented.
std::uint64_t play_in_real_time(const std::string& clip) {
    test::TestHost host;
    plugin::MediaPlayer player(host.client("castway"));
    player.open(clip);
    player.play();
    const auto start = Clock::now();
    for (int frame = 1; player.state() == plugin::PlayerState::Playing; ++frame) {
        std::this_thread::sleep_until(start + Seconds(frame * test::TestHost::kFrameTime));
        host.play(test::TestHost::kFrameTime);
        player.update(test::TestHost::kFrameTime);
    }
    return player.frame_serial();
}

void playback(benchmark::State& state) {
    const test::TempDir dir;
    const std::string clip =
        test::run_ffmpeg(dir / "clip.mp4",
                         "-f lavfi -i testsrc2=s=1920x1080:r=30:d=20 -f lavfi -i sine=d=20 -ac 2 "
                         "-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    const double baseline = cpu_seconds(RUSAGE_CHILDREN, [&] {
        test::run_tool(dir.path(),
                       "ffmpeg -i clip.mp4 -sws_flags bilinear -pix_fmt rgba -f null -");
    });

    std::uint64_t presented = 0;
    double cpu = 0;
    for (auto _ : state) {
        cpu = cpu_seconds(RUSAGE_SELF, [&] { presented = play_in_real_time(clip); });
    }
    report({"castway: CPU for 20 s of 1080p30, against ffmpeg", cpu, "s", baseline, 1.5});
    report({.name = "castway: frames presented",
            .value = 100.0 * static_cast<double>(presented) / kFrames,
            .unit = "%",
            .at_least = 99});
    report({.name = "castway: peak memory while playing",
            .value = static_cast<double>(usage(RUSAGE_SELF).ru_maxrss) / 1024,
            .unit = "MiB",
            .at_most = 300});
}

BENCHMARK(playback)->Iterations(1);

}  // namespace
}  // namespace tindral::bench
