#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "base/files.hpp"
#include "bench/support/allocations.hpp"
#include "bench/support/report.hpp"
#include "glaze/entry_points.hpp"
#include "host/desktop/gl_effects.hpp"
#include "sdk/text.hpp"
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
    // The folder is listed once more after the start; what the listing finds is taken in at a
    // later frame.
    for (int i = 0; i < 2 * kFramesPerCheck || glaze::busy(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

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

constexpr const char* kWhite =
    "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1); }\n";

double resident_mib() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages >> pages;
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

/// Glaze in a host that compiles its effects, with its shader folder in `folder`.
struct GlazeInAHost {
    explicit GlazeInAHost(const std::filesystem::path& folder) {
        host.settings.set_config("glaze", R"({"shader_dir":")" + folder.string() + "\"}");
        plugin = host.launch(glaze::plugin_exports());
    }

    /// One look at the folder, and the time that it takes the plugin to take in what it found.
    void look() {
        plugin->exports.plugin_on_frame(plugin, 0.5);
        while (glaze::busy()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            plugin->exports.plugin_on_frame(plugin, 0);
        }
    }

    const test::GlContext context;
    test::TestHost host{{.effects = std::make_shared<host::GlEffects>()}};
    host::Plugin* plugin = nullptr;
};

// Files that an editor or a generator makes and deletes again: 20 new names every half second.
void short_lived_files(benchmark::State& state) {
    constexpr int kFilesAtOnce = 20;
    constexpr int kRounds = 10'000 / kFilesAtOnce;
    constexpr int kWarmUpRounds = 25;
    const test::TempDir folder;
    GlazeInAHost glaze(folder.path());
    const auto round = [&](int number) {
        for (int i = 0; i < kFilesAtOnce; ++i) {
            std::filesystem::remove(folder / sdk::format("%d-%d.glsl", number - 1, i));
            test::write_file(folder / sdk::format("%d-%d.glsl", number, i), kWhite);
        }
        glaze.look();
    };
    double before = 0;
    double after = 0;
    for ([[maybe_unused]] auto once : state) {
        for (int number = 0; number < kWarmUpRounds; ++number) {
            round(number);
        }
        before = resident_mib();
        for (int number = kWarmUpRounds; number < kWarmUpRounds + kRounds; ++number) {
            round(number);
        }
        after = resident_mib();
    }
    bench::report({.name = "glaze: memory growth over 10,000 short-lived shader files",
                   .value = after - before,
                   .unit = "MiB",
                   .at_most = 20});
}
BENCHMARK(short_lived_files)->Iterations(1)->Unit(benchmark::kSecond);

/// The longest frame of the plugin over four seconds at 60 frames a second, while the folder
/// changes every half second, so that each look lists it again.
double longest_frame_ms(const std::filesystem::path& folder) {
    GlazeInAHost glaze(folder);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(4);
    Clock::time_point previous = Clock::now();
    double longest = 0;
    for (int frame = 0; Clock::now() < end; ++frame) {
        if (frame % 30 == 0) {
            test::write_file(folder / sdk::format("touch-%d.txt", frame / 30), "");
        }
        const Clock::time_point start = Clock::now();
        glaze.plugin->exports.plugin_on_frame(
            glaze.plugin, std::chrono::duration<double>(start - previous).count());
        previous = start;
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return longest;
}

void frames_beside_a_large_folder(benchmark::State& state) {
    constexpr int kUnrelatedFiles = 200'000;
    const test::TempDir small;
    const test::TempDir large;
    for (const test::TempDir* folder : {&small, &large}) {
        test::write_file(*folder / "white.glsl", kWhite);
    }
    for (int i = 0; i < kUnrelatedFiles; ++i) {
        const UniqueFd file =
            open_file(large / sdk::format("notes-%06d.txt", i), O_WRONLY | O_CREAT);
    }
    double with_small = 0;
    double with_large = 0;
    double listing = 0;
    for ([[maybe_unused]] auto once : state) {
        test::TestHost host;
        const sdk::Host client = host.client("glaze");
        std::array<TindralDirEntry, 64> entries{};
        const auto start = std::chrono::steady_clock::now();
        client.fs_list_dir(large.path().string(), entries.data(), 64);
        listing =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        with_small = longest_frame_ms(small.path());
        with_large = longest_frame_ms(large.path());
    }
    bench::report(
        {.name = "glaze: longest frame, folder of 2 files", .value = with_small, .unit = "ms"});
    bench::report({.name = "glaze: longest frame, folder of 200,000 files",
                   .value = with_large,
                   .unit = "ms"});
    bench::report({.name = "glaze: one listing of the 200,000 files, off the frames",
                   .value = listing,
                   .unit = "ms"});
    bench::report({.name = "glaze: longest frame, added by 200,000 files",
                   .value = with_large - with_small,
                   .unit = "ms",
                   .at_most = 20});
}
BENCHMARK(frames_beside_a_large_folder)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tindral
