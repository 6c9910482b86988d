#pragma once

#include <optional>
#include <vector>

#include "castway/playback/audio_output.hpp"
#include "castway/playback/decoder.hpp"

namespace tindral::plugin {

/// A decoder, and the conversion of its frames to the host's interleaved floats. The input's format
/// may change from frame to frame.
class AudioDecoder {
public:
    static std::optional<AudioDecoder> open_audio_stream(const AVStream& stream, bool is_live,
                                                         AudioFormat output);

    Decoder& decoder() { return decoder_; }
    AudioFormat output_format() const { return output_; }

    /// Replaces `out` with the samples of the decoder's frame.
    void convert(std::vector<float>& out);
    /// Replaces `out` with the samples that the resampler has held back, and starts afresh.
    void drain(std::vector<float>& out);

private:
    struct Format {
        int sample_rate = 0;
        int channels = 0;
        int samples = AV_SAMPLE_FMT_NONE;

        bool operator==(const Format&) const = default;
    };

    AudioDecoder(Decoder decoder, AudioFormat output)
        : decoder_(std::move(decoder)), output_(output) {}

    bool prepare_resampler(AVChannelLayout layout, int sample_rate, int sample_format);
    void resample(const std::uint8_t** planes, int count, std::vector<float>& out);

    Decoder decoder_;
    AudioFormat output_;
    Format input_;
    av::Resampler resampler_;
    bool first_chunk_logged_ = false;
};

}  // namespace tindral::plugin
