#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/core/mixer.hpp"

namespace tindral::host {

/// Plays the mix for as long as it lives. Without a sound device, or when the sound system does not
/// answer within a few seconds, it pulls the mix at the same pace and throws it away, so that
/// playback still advances.
class SoundOutput {
public:
    explicit SoundOutput(Mixer& mixer);
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

    bool has_device() const { return device_ != 0; }
    /// Why there is no device, when the sound system did not answer; else empty.
    const std::string& problem() const { return problem_; }

private:
    struct Opening {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint32_t device = 0;
        bool done = false;
        bool abandoned = false;
    };

    std::shared_ptr<Opening> opening_;
    std::uint32_t device_ = 0;
    std::string problem_;
    std::jthread timer_;
};

}  // namespace tindral::host
