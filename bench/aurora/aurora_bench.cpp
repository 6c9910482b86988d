#include <chrono>
#include <random>

#include "aurora/spectrum_geometry.hpp"
#include "bench/support/allocations.hpp"
#include "bench/support/report.hpp"

namespace tindral::plugin {
namespace {

using Microseconds = std::chrono::duration<double, std::micro>;

constexpr int kRounds = 200;
constexpr int kCallsPerRound = 50;

/// Loud enough that every bar is rounded and has a peak marker, which is the most work.
std::vector<float> noise(std::size_t count) {
    std::minstd_rand random;
    std::uniform_real_distribution<float> sample(-0.02F, 0.02F);
    std::vector<float> samples(count);
    std::ranges::generate(samples, [&] { return sample(random); });
    return samples;
}

template <class Work>
Microseconds time_per_call(Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < kCallsPerRound; ++call) {
        work();
        benchmark::ClobberMemory();
    }
    return Microseconds(std::chrono::steady_clock::now() - start) / kCallsPerRound;
}

void frame_against_bare_transform(benchmark::State& state) {
    const SpectrumConfig config;
    const std::vector<float> samples = noise(config.fft_size);

    FFT fft(config.fft_size);
    std::vector<kiss_fft_cpx> bins(config.fft_size / 2 + 1);
    const auto transform = [&] { fft.forward(samples.data(), bins.data()); };

    SpectrumProcessor processor;
    processor.init(config.processor_config());
    SpectrumGeometry geometry;
    const auto frame = [&] {
        processor.process(samples, 1.0F / 60);
        benchmark::DoNotOptimize(
            geometry.build(processor.smoothed(), processor.peaks(), {0, 0, 1200, 200}, config));
    };
    frame();

    // The two take turns and each counts its best round, so that other load hits neither.
    Microseconds best_transform = Microseconds::max();
    Microseconds best_frame = Microseconds::max();
    std::size_t allocations = 0;
    for ([[maybe_unused]] auto round : state) {
        best_transform = std::min(best_transform, time_per_call(transform));
        allocations +=
            bench::allocations_in([&] { best_frame = std::min(best_frame, time_per_call(frame)); });
    }
    bench::report({.name = "aurora: one frame, against the bare transform",
                   .value = best_frame.count(),
                   .unit = "us",
                   .baseline = best_transform.count(),
                   .at_most = 5});
    bench::report({.name = "aurora: allocations in 10,000 frames",
                   .value = static_cast<double>(allocations),
                   .at_most = 0});
}
BENCHMARK(frame_against_bare_transform)->Iterations(kRounds);

}  // namespace
}  // namespace tindral::plugin
