#pragma once

namespace tindral::host {

// All sound in the host is interleaved floats of this format. A frame is one sample a channel.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;

}  // namespace tindral::host
