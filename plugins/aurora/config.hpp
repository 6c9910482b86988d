#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "aurora/color.hpp"
#include "aurora/spectrum_processor.hpp"

namespace tindral::plugin {

enum class DrawMode : std::int32_t { Bars, Line, Dotted };

/// The words for the modes in the configuration, the pane state and the log, by value.
inline constexpr std::array kDrawModeNames{"bars", "line", "dotted"};
inline constexpr std::array kColorModeNames{"frequency", "amplitude", "solid", "theme", "mesh"};

const char* name_of(DrawMode mode);
const char* name_of(ColorMode mode);

/// An unknown name gives the first mode.
DrawMode draw_mode_named(std::string_view name);
ColorMode color_mode_named(std::string_view name);

template <class T>
struct Limits {
    T min;
    T max = std::numeric_limits<T>::max();

    /// The nearest value within the limits. `number` must not be NaN.
    constexpr T hold(double number) const {
        return static_cast<T>(std::clamp<double>(number, min, max));
    }
};

// What a stored value is held to, whether it comes from the configuration or from a pane.
inline constexpr Limits<std::int32_t> kBarCountLimits{4, 512};
inline constexpr Limits<float> kSmoothingLimits{0.1F};
inline constexpr Limits<float> kGravityLimits{0};
inline constexpr Limits<float> kOpacityLimits{0, 1};
inline constexpr Limits<float> kThicknessLimits{0.5F, 20};

/// A power of two from 256 to 8192.
bool is_valid_fft_size(std::int64_t size);

struct SpectrumConfig {
    bool enabled = true;
    std::int32_t fft_size = ProcessorConfig{}.fft_size;
    std::int32_t num_bars = ProcessorConfig{}.num_bars;
    float smoothing = ProcessorConfig{}.smoothing;
    float peak_gravity = ProcessorConfig{}.peak_gravity;
    bool show_peaks = true;
    DrawMode draw_mode = DrawMode::Bars;
    float line_thickness = 2;         ///< pixels
    float dot_spacing = 6;            ///< pixels
    std::string position = "bottom";  ///< the side at which the panel is docked
    std::int32_t size = 8;            ///< fortieths of the window
    SpectrumColorConfig color{};

    ProcessorConfig processor_config() const {
        return {fft_size, num_bars, smoothing, peak_gravity};
    }

    bool operator==(const SpectrumConfig&) const = default;
};

/// Never fails: what is malformed keeps its default, and numbers are held to their limits.
SpectrumConfig parse_spectrum_config(std::string_view text);

}  // namespace tindral::plugin
