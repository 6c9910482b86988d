/*
 * Owns one media stream of the host for as long as the object lives: the constructor opens it if
 * the host has the calls, and the destructor stops, flushes and closes it. A handle of 0 means
 * that there is no stream, so is_open() is to be asked before the stream is used.
 */
#include "castway/playback/audio_output.hpp"

#include <algorithm>
#include <climits>

#include "castway/playback/player_log.hpp"

namespace tindral::plugin {

AudioFormat host_audio_format(const sdk::Host& host) {
    AudioFormat format;
    int sample_rate = 0;
    int channels = 0;
    // Each value is taken on its own: a host that reports 44100 Hz and 0 channels gives 44100 Hz
    // with the default 2.
    if (host.audio_out_get_format(&sample_rate, &channels) != 0) {
        format.sample_rate = sample_rate > 0 ? sample_rate : format.sample_rate;
        format.channels = channels > 0 ? channels : format.channels;
    }
    return format;
}

AudioOutput::AudioOutput(const sdk::Host& host) : host_(host) {
    if (!host_.has(&TindralHostApi::audio_out_open, &TindralHostApi::audio_out_write)) {
        player_log("Host audio playback API is unavailable");
        return;
    }
    stream_ = host_.audio_out_open(TINDRAL_AUDIO_MEDIA);
    if (!is_open()) {
        player_log("Host audio stream creation failed");
    }
}

AudioOutput::~AudioOutput() {
    if (is_open()) {
        stop();
        host_.audio_out_flush(stream_);
        host_.audio_out_close(stream_);
    }
}

std::size_t AudioOutput::write(std::span<const float> samples) const {
    const auto count = static_cast<int>(std::min<std::size_t>(samples.size(), INT_MAX));
    // A negative result counts as nothing taken, and the upper bound lets a caller step forward by
    // the result without leaving its samples.
    return std::clamp(host_.audio_out_write(stream_, samples.data(), count), 0, count);
}

std::optional<double> AudioOutput::position() const {
    if (!host_.has(&TindralHostApi::audio_out_get_position)) {
        return std::nullopt;
    }
    return host_.audio_out_get_position(stream_);
}

}  // namespace tindral::plugin
