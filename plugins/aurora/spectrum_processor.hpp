#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "aurora/fft.hpp"

namespace tindral::plugin {

struct ProcessorConfig {
    std::int32_t fft_size = 2048;
    std::int32_t num_bars = 64;
    float smoothing = 12;    ///< the rate at which a bar falls, in 1/s
    float peak_gravity = 2;  ///< the acceleration of a falling peak, in levels/s²
};

/// Turns sound into bar levels from 0 (-60 dB) to 1 (0 dB) that rise at once and fall smoothly,
/// each with a peak marker that falls under gravity.
///
/// Of B bars, bar i starts at (i / B)² of the Nyquist frequency, so the low bars are the narrow
/// ones.
class SpectrumProcessor {
public:
    /// Starts afresh with every bar at zero. Nothing else allocates.
    void init(const ProcessorConfig& config);

    /// One frame of `dt` seconds. It uses the last `fft_size` samples; without any, a low ripple
    /// fades in. Does nothing before the first `init`.
    void process(std::span<const float> samples, float dt);

    std::span<const float> smoothed() const { return smoothed_; }
    std::span<const float> peaks() const { return peaks_; }

private:
    void transform(std::span<const float> samples);
    void compute_log_bins();
    void animate_idle();
    void smooth(float dt);
    void move_peaks(float dt);

    ProcessorConfig config_;
    std::optional<FFT> fft_;

    std::vector<float> window_;
    std::vector<float> frame_;
    std::vector<kiss_fft_cpx> spectrum_;

    std::vector<float> levels_;  ///< what the bars are heading for
    std::vector<float> smoothed_;
    std::vector<float> peaks_;
    std::vector<float> peak_velocity_;

    float time_ = 0;
    std::int32_t idle_frames_ = 0;
};

}  // namespace tindral::plugin
