#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "bench/support/report.hpp"
#include "castway/playback/media_player.hpp"
#include "sdk/text.hpp"
#include "support/clips.hpp"
#include "support/programs.hpp"
#include "support/test_host.hpp"

namespace tindral::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using plugin::PictureFormat;

struct Movie {
    const char* name;
    int width;
    int height;
    int rate;
    int seconds;

    int frames() const { return rate * seconds; }
};

constexpr Movie kFullHd{"20 s of 1080p30", 1920, 1080, 30, 20};
constexpr Movie kUltraHd{"5 s of 2160p60", 3840, 2160, 60, 5};
constexpr int kMemoryPlays = 10;

double cpu_seconds(int who) {
    rusage used{};
    ::getrusage(who, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

double resident_mib() {
    double pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    return pages * static_cast<double>(::getpagesize()) / (1 << 20);
}

/// The clips are made once for all the benchmarks.
const test::TempDir& clips() {
    static const test::TempDir dir;
    return dir;
}

std::string clip_of(const Movie& movie) {
    const auto path = clips() / sdk::format("%dp%d.mp4", movie.height, movie.rate);
    if (!std::filesystem::exists(path)) {
        test::run_ffmpeg(
            path, sdk::format("-f lavfi -i testsrc2=s=%dx%d:r=%d:d=%d -f lavfi -i "
                              "sine=d=%d -ac 2 -c:v libx264 -preset veryfast "
                              "-pix_fmt yuv420p",
                              movie.width, movie.height, movie.rate, movie.seconds, movie.seconds));
    }
    return path;
}

double ffmpeg_cpu(const std::string& clip) {
    const double before = cpu_seconds(RUSAGE_CHILDREN);
    test::run_tool(clips().path(),
                   "ffmpeg -i \"" + clip + "\" -sws_flags bilinear -pix_fmt rgba -f null -");
    return cpu_seconds(RUSAGE_CHILDREN) - before;
}

struct Play {
    double cpu = 0;
    double presented = 0;  ///< of the clip's frames, in %
    double peak_mib = 0;   ///< resident, looked at once a host frame
};

/// As a host would, at 60 frames a second.
Play play_in_real_time(const Movie& movie, PictureFormat pictures) {
    const std::string clip = clip_of(movie);
    test::TestHost host;
    Play play;
    const double before = cpu_seconds(RUSAGE_SELF);
    {
        plugin::MediaPlayer player(host.client("castway"), pictures);
        player.open(clip);
        player.play();
        const auto start = Clock::now();
        for (int frame = 1; player.state() == plugin::PlayerState::Playing; ++frame) {
            std::this_thread::sleep_until(start + Seconds(frame * test::TestHost::kFrameTime));
            host.play(test::TestHost::kFrameTime);
            player.update(test::TestHost::kFrameTime);
            play.peak_mib = std::max(play.peak_mib, resident_mib());
        }
        play.presented = 100.0 * static_cast<double>(player.frame_serial()) / movie.frames();
    }
    play.cpu = cpu_seconds(RUSAGE_SELF) - before;
    return play;
}

void report_play(const Movie& movie, const char* path, const Play& play, double baseline,
                 bool judged) {
    const auto name = [&](const char* what) {
        return sdk::format("castway: %s, %s, %s", what, movie.name, path);
    };
    const auto limit = [&](double value) { return judged ? std::optional(value) : std::nullopt; };
    report({.name = name("CPU against ffmpeg"),
            .value = play.cpu,
            .unit = "s",
            .baseline = baseline,
            .at_most = limit(0.85)});
    report({.name = name("frames presented"),
            .value = play.presented,
            .unit = "%",
            .at_least = limit(99)});
    report({.name = name("peak memory"),
            .value = play.peak_mib,
            .unit = "MiB",
            .at_most = limit(240)});
}

/// The pictures as the decoder gives them, and each converted to RGBA as before, side by side.
void playback(benchmark::State& state, const Movie& movie, bool judged) {
    const double baseline = ffmpeg_cpu(clip_of(movie));
    Play planes;
    Play rgba;
    for (auto _ : state) {
        planes = play_in_real_time(movie, PictureFormat::AsDecoded);
        rgba = play_in_real_time(movie, PictureFormat::Rgba);
    }
    report_play(movie, "planes", planes, baseline, judged);
    report_play(movie, "RGBA", rgba, baseline, false);
}

/// Ten plays of a 4K clip, each as fast as it decodes and then closed, as the panel's stop does.
void memory_after_plays(benchmark::State& state) {
    const std::string clip = clip_of(kUltraHd);
    test::TestHost host;
    plugin::MediaPlayer player(host.client("castway"));
    const double idle = resident_mib();
    double after_first = 0;
    double after_last = 0;
    for (auto _ : state) {
        for (int play = 0; play < kMemoryPlays; ++play) {
            player.open(clip);
            player.play();
            while (player.state() == plugin::PlayerState::Playing) {
                host.play(test::TestHost::kFrameTime);
                player.update(test::TestHost::kFrameTime);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            player.close();
            (play == 0 ? after_first : after_last) = resident_mib();
        }
    }
    report({.name = "castway: memory after ten 4K plays, against the first",
            .value = after_last,
            .unit = "MiB",
            .baseline = after_first,
            .at_most = 1.2});
    report({.name = "castway: memory after ten 4K plays, above idle",
            .value = after_last - idle,
            .unit = "MiB",
            .at_most = 150});
}

/// When each picture appears against its own time, as a host at 60 frames a second shows it.
void picture_timing(benchmark::State& state, const Movie& movie) {
    const std::string clip = clip_of(movie);
    double earliest = 0;
    double latest = 0;
    double total = 0;
    int shown = 0;
    for (auto _ : state) {
        test::TestHost host;
        plugin::MediaPlayer player(host.client("castway"));
        player.open(clip);
        player.play();
        double last_pts = -1;
        const auto start = Clock::now();
        for (int frame = 1; player.state() == plugin::PlayerState::Playing; ++frame) {
            std::this_thread::sleep_until(start + Seconds(frame * test::TestHost::kFrameTime));
            host.play(test::TestHost::kFrameTime);
            player.update(test::TestHost::kFrameTime);
            const plugin::MediaFrame* picture = player.current_frame();
            if (picture == nullptr || picture->pts == std::exchange(last_pts, picture->pts)) {
                continue;
            }
            // To the microsecond: the clock counts samples, the stamps are fractions of a second.
            const double lag = std::round((player.position() - picture->pts) * 1e6) / 1e6;
            earliest = shown == 0 ? lag : std::min(earliest, lag);
            latest = shown == 0 ? lag : std::max(latest, lag);
            total += lag;
            ++shown;
        }
    }
    const auto name = [&](const char* what) {
        return sdk::format("castway: picture %s its time, %s", what, movie.name);
    };
    constexpr double kHostFrameMs = 1000 * test::TestHost::kFrameTime;
    report({.name = name("shown at least this after"),
            .value = 1000 * earliest,
            .unit = "ms",
            .at_least = 0});
    report({.name = name("shown at most this after"),
            .value = 1000 * latest,
            .unit = "ms",
            .at_most = kHostFrameMs + 0.001});
    report({.name = name("shown on average this after"),
            .value = shown > 0 ? 1000 * total / shown : 0,
            .unit = "ms",
            .at_most = kHostFrameMs});
}

/// A 4K clip played to its end, as the host plays it, and 3 s of the panel showing its last
/// picture.
void memory_after_an_end(benchmark::State& state) {
    const std::string clip = clip_of(kUltraHd);
    test::TestHost host;
    plugin::MediaPlayer player(host.client("castway"));
    const double before = resident_mib();
    double after = 0;
    for (auto _ : state) {
        player.open(clip);
        player.play();
        while (player.state() == plugin::PlayerState::Playing) {
            host.play(test::TestHost::kFrameTime);
            player.update(test::TestHost::kFrameTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto ended = Clock::now();
        while (Clock::now() - ended < std::chrono::seconds(3)) {
            host.play(test::TestHost::kFrameTime);
            player.update(test::TestHost::kFrameTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        after = resident_mib();
    }
    report({.name = "castway: memory 3 s after a 4K clip ended by itself, above before it",
            .value = after - before,
            .unit = "MiB",
            .at_most = 150});
}

constexpr Movie kFilm{"20 s at 24 fps", 1280, 720, 24, 20};
constexpr Movie kTelevision{"20 s at 30 fps", 1280, 720, 30, 20};

// The memory first, while the process has played nothing else.
BENCHMARK(memory_after_an_end)->Iterations(1);
BENCHMARK(memory_after_plays)->Iterations(1);
BENCHMARK_CAPTURE(picture_timing, film, kFilm)->Iterations(1);
BENCHMARK_CAPTURE(picture_timing, television, kTelevision)->Iterations(1);
BENCHMARK_CAPTURE(playback, full_hd, kFullHd, true)->Iterations(1);
BENCHMARK_CAPTURE(playback, ultra_hd, kUltraHd, false)->Iterations(1);

}  // namespace
}  // namespace tindral::bench
