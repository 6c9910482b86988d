#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "sdk/host.hpp"

namespace tindral::plugin {

/// Listens to what the host plays for as long as it lives.
class AudioCapture {
public:
    explicit AudioCapture(sdk::Host host) : host_(host), handle_(host.audio_capture_open()) {
        if (is_open()) {
            host_.audio_capture_start(handle_);
        }
    }
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;
    ~AudioCapture() {
        if (is_open()) {
            host_.audio_capture_stop(handle_);
            host_.audio_capture_close(handle_);
        }
    }

    bool is_open() const { return handle_ != 0; }

    /// The latest `capacity` samples or fewer, valid until the next call; none while nothing plays.
    std::span<const float> read(int capacity) {
        samples_.resize(capacity);
        const int count = host_.audio_capture_read(handle_, samples_.data(), capacity);
        return std::span(samples_).first(std::clamp(count, 0, capacity));
    }

private:
    sdk::Host host_;
    int handle_;
    std::vector<float> samples_;
};

}  // namespace tindral::plugin
