/*
 * Implements the gain, filter and delay processors and the catalog that describes them. Each
 * processor works in place on interleaved samples and keeps its own memory between blocks, so a
 * stream must go through one object in order. Parameters arrive by index, so the catalog's order
 * and the indices read in process must agree.
 */
#include "host/core/dsp_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "host/core/audio_format.hpp"

namespace tindral::host {
namespace {

// Sets both the length of the delay line and the upper limit of its time parameter, so the
// distance cannot exceed the line.
constexpr int kLongestDelayMs = 1000;
/// Sixty decibels above full scale: room for a later effect to bring the sound back down, far
/// from where a float overflows.
constexpr float kLoudest = 1000;

/// Feedback decays into subnormal numbers, which are very slow to compute with.
double settled(double value) {
    return std::abs(value) < 1e-20 ? 0 : value;
}

class Gain final : public DspProcessor {
public:
    void process(std::span<float> samples, std::span<const float> params) override {
        // Decibels to a linear factor: 0 gives 1, 20 would give 10, and the lowest setting of -24
        // gives about 0.063.
        const float factor = std::pow(10.0F, params[0] / 20);
        for (float& sample : samples) {
            sample = std::clamp(sample * factor, -kLoudest, kLoudest);
        }
    }
};

enum class Band { Low, High };

/// A state-variable filter, which stays stable while its cut-off is being dragged.
template <Band Passed>
class Filter final : public DspProcessor {
public:
    void process(std::span<float> samples, std::span<const float> params) override {
        // The catalog keeps the cut-off at 20000 Hz or less, below the 24000 Hz where the tangent
        // has its pole. At 1000 Hz g is about 0.0655.
        const double g = std::tan(std::numbers::pi * params[0] / kSampleRate);
        const double damping = 1.0 / params[1];
        for (std::size_t i = 0; i < samples.size(); ++i) {
            auto& [first, second] = integrators_[i % kChannels];
            // Solved first from the stored state, because the band and low outputs both build on
            // it.
            const double high =
                (samples[i] - (damping + g) * first - second) / (1 + g * (damping + g));
            const double band = g * high + first;
            const double low = g * band + second;
            first = settled(g * high + band);
            second = settled(g * band + low);
            samples[i] = static_cast<float>(Passed == Band::Low ? low : high);
            // Bad input or overflow would otherwise stay in the integrators for good, so this
            // channel starts again from zero.
            if (!std::isfinite(first) || !std::isfinite(second)) {
                integrators_[i % kChannels] = {};
                samples[i] = 0;
            }
        }
    }

private:
    std::array<std::array<double, 2>, kChannels> integrators_{};
};

class Delay final : public DspProcessor {
public:
    void process(std::span<float> samples, std::span<const float> params) override {
        const std::size_t distance = samples_in(params[0]);
        const float feedback = params[1];
        const float mix = params[2];
        for (float& sample : samples) {
            // Adding the size first keeps the unsigned index from wrapping. At the longest time
            // the distance equals the size, and the oldest sample is read just before it is
            // overwritten.
            const float echo = line_[(next_ + line_.size() - distance) % line_.size()];
            line_[next_] = static_cast<float>(settled(sample + echo * feedback));
            next_ = (next_ + 1) % line_.size();
            sample += echo * mix;
        }
    }

private:
    static std::size_t samples_in(double milliseconds) {
        // Cut to whole frames before the channels are counted, so an echo stays in its channel:
        // 250 ms is 12000 frames, or 24000 samples.
        return static_cast<std::size_t>(milliseconds * kSampleRate / 1000) * kChannels;
    }

    std::vector<float> line_ = std::vector<float>(samples_in(kLongestDelayMs));
    std::size_t next_ = 0;
};

template <class Processor>
std::unique_ptr<DspProcessor> make() {
    return std::make_unique<Processor>();
}

}  // namespace

std::span<const DspType> dsp_catalog() {
    constexpr DspParam kResonance{"q", "Resonance", 0.1F, 10, 0.1F, 0.7F};
    // Static, so the spans and DspType pointers that users keep stay valid.
    static const DspType catalog[] = {
        {"gain", "Gain", {{"gain_db", "Gain (dB)", -24, 24, 0.5F, 0}}, make<Gain>},
        {"lowpass",
         "Low-pass",
         {{"cutoff_hz", "Cutoff (Hz)", 20, 20000, 10, 1000}, kResonance},
         make<Filter<Band::Low>>},
        {"highpass",
         "High-pass",
         {{"cutoff_hz", "Cutoff (Hz)", 20, 20000, 10, 1000}, kResonance},
         make<Filter<Band::High>>},
        {"delay",
         "Delay",
         {{"time_ms", "Time (ms)", 1, kLongestDelayMs, 1, 250},
          {"feedback", "Feedback", 0, 0.9F, 0.01F, 0.35F},
          {"mix", "Mix", 0, 1, 0.01F, 0.4F}},
         make<Delay>},
    };
    return catalog;
}

}  // namespace tindral::host
