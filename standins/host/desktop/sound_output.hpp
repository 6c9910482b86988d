#pragma once

#include <cstdint>
#include <thread>

#include "host/core/mixer.hpp"

namespace tindral::host {

/// Plays the mix for as long as it lives. Without a sound device it pulls the mix at the same pace
/// and throws it away, so that playback still advances.
class SoundOutput {
public:
    explicit SoundOutput(Mixer& mixer);
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

    bool has_device() const { return device_ != 0; }

private:
    std::uint32_t device_ = 0;
    std::jthread timer_;
};

}  // namespace tindral::host
