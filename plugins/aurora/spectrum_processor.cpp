/*
 * Runs one frame of the analysis: window the latest samples, transform them, gather the bins into
 * bars, then smooth the bars and move their peaks. Without samples, a moving ripple takes the
 * place of the transform, and the later steps stay the same. Each step leaves its result in a
 * member that the next one reads, so their order matters. `init` sizes all the buffers to match
 * each other.
 */
#include "aurora/spectrum_processor.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace tindral::plugin {
namespace {

constexpr float kRangeDb = 60;
// Keeps the logarithm finite when all the bins are zero.
constexpr float kSilence = 1e-10F;

constexpr std::int32_t kIdleFadeFrames = 30;
constexpr float kIdleFloor = 0.02F;
constexpr float kIdleSwing = 0.06F;

struct Wave {
    float weight;
    float angle_across;  ///< radians from the first bar to the last
    float speed;         ///< radians a second
    float phase;
};

constexpr Wave kIdleWaves[] = {
    {0.5F, 6.28F, 0.7F, 0},
    {0.3F, 12.56F, 1.1F, 1},
    {0.2F, 3.14F, 0.4F, 2.5F},
};

float idle_level(float position, float time) {
    float swell = 0;
    for (const Wave& wave : kIdleWaves) {
        const float angle = wave.angle_across * position + wave.speed * time + wave.phase;
        swell += wave.weight * (0.5F * std::sin(angle) + 0.5F);
    }
    // The weights add up to 1 and each wave runs from 0 to 1, so the result stays between 0.02 and
    // 0.08.
    return kIdleFloor + kIdleSwing * swell;
}

// Rises from 0 at the first sample to 1 in the middle and back to 0 at the last, which softens the
// jump at the frame's ends. `size` must be at least 2, or the divisor is zero.
float hann(std::size_t i, std::size_t size) {
    constexpr float kTurn = 2 * std::numbers::pi_v<float>;
    return 0.5F * (1 - std::cos(static_cast<float>(i) * kTurn / static_cast<float>(size - 1)));
}

float level_of(std::span<const kiss_fft_cpx> bins) {
    float sum = 0;
    for (const kiss_fft_cpx& bin : bins) {
        sum += std::sqrt(bin.r * bin.r + bin.i * bin.i);
    }
    const float mean = sum / static_cast<float>(bins.size());
    // A mean of 0.1 is -20 dB and gives (-20 + 60) / 60 = 0.67. From a mean of 1 upwards the bar
    // is full, and at 0.001 or less it is empty.
    const float level = (20 * std::log10(mean + kSilence) + kRangeDb) / kRangeDb;
    // Not std::clamp, which would let a NaN among the samples stay in the bar for good.
    return level > 0 ? std::min(level, 1.0F) : 0;
}

}  // namespace

void SpectrumProcessor::init(const ProcessorConfig& config) {
    config_ = config;
    fft_.emplace(config.fft_size);

    window_.resize(config.fft_size);
    for (std::size_t i = 0; i < window_.size(); ++i) {
        window_[i] = hann(i, window_.size());
    }
    frame_.resize(config.fft_size);
    spectrum_.resize(config.fft_size / 2 + 1);

    for (std::vector<float>* per_bar : {&levels_, &smoothed_, &peaks_, &peak_velocity_}) {
        per_bar->assign(config.num_bars, 0);
    }
    time_ = 0;
    idle_frames_ = 0;
}

void SpectrumProcessor::process(std::span<const float> samples, float dt) {
    if (!fft_) {
        return;
    }
    if (samples.empty()) {
        animate_idle();
    } else {
        transform(samples);
        compute_log_bins();
        idle_frames_ = 0;
    }
    time_ += dt;
    smooth(dt);
    move_peaks(dt);
}

void SpectrumProcessor::transform(std::span<const float> samples) {
    // A surplus is dropped from the front, so the newest sound counts.
    const std::span latest = samples.last(std::min(samples.size(), frame_.size()));
    const auto padding = std::transform(latest.begin(), latest.end(), window_.begin(),
                                        frame_.begin(), std::multiplies());
    // With too few samples the rest of the buffer still holds the previous frame: after 1500
    // samples of 2048, the last 548 are cleared.
    std::fill(padding, frame_.end(), 0.0F);
    fft_->forward(frame_.data(), spectrum_.data());
}

void SpectrumProcessor::compute_log_bins() {
    const std::size_t half = frame_.size() / 2;
    const auto first_bin = [&](std::size_t bar) {
        const float position = static_cast<float>(bar) / static_cast<float>(levels_.size());
        // Squaring widens the bars towards the top. With 1024 as `half` and 64 bars, bar 2 starts
        // at bin 1, bar 32 at bin 256 and bar 33 at bin 272.
        return static_cast<std::size_t>(position * position * static_cast<float>(half));
    };
    for (std::size_t bar = 0; bar < levels_.size(); ++bar) {
        // The lowest bars are narrower than a bin, and share one.
        const std::size_t first = first_bin(bar);
        // In that example bars 0 and 1 both start at bin 0 and read only that one. The minimum of
        // 1 also spares `level_of` a division by zero, and the range still fits because
        // `spectrum_` has `half + 1` bins.
        const std::size_t count = std::max<std::size_t>(first_bin(bar + 1) - first, 1);
        levels_[bar] = level_of(std::span(spectrum_).subspan(first, count));
    }
}

void SpectrumProcessor::animate_idle() {
    // The fade counts frames, not seconds: the ripple has its full height after 30 frames without
    // sound, and any sound starts the count again.
    idle_frames_ = std::min(idle_frames_ + 1, kIdleFadeFrames);
    const float ramp = static_cast<float>(idle_frames_) / kIdleFadeFrames;
    for (std::size_t bar = 0; bar < levels_.size(); ++bar) {
        const float position = static_cast<float>(bar) / static_cast<float>(levels_.size());
        levels_[bar] = ramp * idle_level(position, time_);
    }
}

void SpectrumProcessor::smooth(float dt) {
    // The exponential makes the fall depend on elapsed time, not on the frame rate. With a
    // smoothing of 12 and a frame of 1/60 s, a bar covers 1 - exp(-0.2), about 18 percent, of the
    // way down.
    const float share = 1 - std::exp(-dt * config_.smoothing);
    for (std::size_t bar = 0; bar < levels_.size(); ++bar) {
        const float target = levels_[bar];
        float& shown = smoothed_[bar];
        shown = target > shown ? target : shown + (target - shown) * share;
    }
}

// Runs after `smooth`, because the markers ride on the bars as shown and not on the raw levels.
void SpectrumProcessor::move_peaks(float dt) {
    for (std::size_t bar = 0; bar < peaks_.size(); ++bar) {
        if (smoothed_[bar] > peaks_[bar]) {
            peaks_[bar] = smoothed_[bar];
            peak_velocity_[bar] = 0;
        } else {
            // The speed grows before the step is taken. With a gravity of 2 and frames of 0.1 s, a
            // peak at 1 falls to 0.98 and then to 0.94.
            peak_velocity_[bar] += dt * config_.peak_gravity;
            peaks_[bar] = std::max(0.0F, peaks_[bar] - peak_velocity_[bar] * dt);
        }
    }
}

}  // namespace tindral::plugin
