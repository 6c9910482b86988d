#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sdk/host.hpp"

namespace tindral::plugin {

struct AudioFormat {
    int sample_rate = 48000;
    int channels = 2;
};

/// The defaults stand in for what the host does not tell.
AudioFormat host_audio_format(const sdk::Host& host);

/// Owns one of the host's audio streams. Any thread may use it.
class AudioOutput {
public:
    explicit AudioOutput(const sdk::Host& host);
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    bool is_open() const { return stream_ != 0; }

    void start() const { host_.audio_out_start(stream_); }
    void pause() const { host_.audio_out_pause(stream_); }
    /// Also drops the queued samples and sets the position to 0.
    void stop() const { host_.audio_out_stop(stream_); }
    void set_volume(float volume) const { host_.audio_out_set_volume(stream_, volume); }

    /// Returns how many the host took: none while the stream is full.
    std::size_t write(std::span<const float> samples) const;

    /// Seconds played; nothing from a host that cannot tell.
    std::optional<double> position() const;

private:
    sdk::Host host_;
    std::uint32_t stream_ = 0;
};

}  // namespace tindral::plugin
