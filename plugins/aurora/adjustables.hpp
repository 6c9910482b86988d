// The numbers that both a slider and a pair of actions adjust.
#pragma once

#include "aurora/config.hpp"

namespace tindral::plugin {

// Describes one number for both kinds of control, so that they share a label and a range.
struct Adjustable {
    const char* label;
    // A function instead of a member pointer, since a member pointer could not reach bar_opacity
    // inside the nested color.
    float& (*value)(SpectrumConfig& config);
    // May be narrower than what the configuration accepts: smoothing can be stored from 0.1
    // upwards without a practical top, but is adjusted between 0.5 and 60.
    Limits<float> range;
    float slider_step;
    float action_step;
    bool rebuild_processor = false;  ///< the processor has a copy of the value
};

inline constexpr Adjustable kSmoothing{
    .label = "Smoothing",
    .value = [](SpectrumConfig& config) -> float& { return config.smoothing; },
    .range = {0.5F, 60},
    .slider_step = 0.5F,
    .action_step = 2,
    .rebuild_processor = true,
};

inline constexpr Adjustable kBarOpacity{
    .label = "Bar Opacity",
    .value = [](SpectrumConfig& config) -> float& { return config.color.bar_opacity; },
    .range = {0.1F, 1},
    .slider_step = 0.05F,
    .action_step = 0.1F,
};

inline constexpr Adjustable kPeakGravity{
    .label = "Peak Gravity",
    .value = [](SpectrumConfig& config) -> float& { return config.peak_gravity; },
    .range = {0, 10},
    .slider_step = 0.5F,
    .action_step = 0.5F,
    .rebuild_processor = true,
};

// Needs no rebuild, because processor_config() does not pass the thickness on.
inline constexpr Adjustable kLineThickness{
    .label = "Line Thickness",
    .value = [](SpectrumConfig& config) -> float& { return config.line_thickness; },
    .range = kThicknessLimits,
    .slider_step = 0.5F,
    .action_step = 0.5F,
};

}  // namespace tindral::plugin
