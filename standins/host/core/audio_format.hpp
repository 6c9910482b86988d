#pragma once

#include <algorithm>
#include <cmath>

namespace tindral::host {

// All sound in the host is interleaved floats of this format. A frame is one sample a channel.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;

/// What the sound device may be given: silence for what is not a number, full scale at most.
inline float sendable(float sample) {
    return std::isfinite(sample) ? std::clamp(sample, -1.0F, 1.0F) : 0;
}

}  // namespace tindral::host
