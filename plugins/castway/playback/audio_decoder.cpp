#include "castway/playback/audio_decoder.hpp"

#include <algorithm>

#include "castway/playback/player_log.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {

std::optional<AudioDecoder> AudioDecoder::open_audio_stream(const AVStream& stream, bool is_live,
                                                            AudioFormat output) {
    auto decoder = Decoder::open(stream, Track::Audio, is_live);
    if (!decoder) {
        return std::nullopt;
    }
    AudioDecoder audio(*std::move(decoder), output);
    const AVCodecContext& codec = audio.decoder_.codec();
    if (!audio.prepare_resampler(codec.ch_layout, codec.sample_rate, codec.sample_fmt)) {
        return std::nullopt;
    }
    return audio;
}

void AudioDecoder::convert(std::vector<float>& out) {
    const AVFrame& frame = decoder_.frame();
    prepare_resampler(frame.ch_layout, frame.sample_rate, frame.format);
    resample(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, out);
    if (!out.empty() && !std::exchange(first_chunk_logged_, true)) {
        player_log(sdk::format("First audio chunk converted samples=%zu rate=%d channels=%d",
                               out.size(), output_.sample_rate, output_.channels));
    }
}

void AudioDecoder::drain(std::vector<float>& out) {
    resample(nullptr, 0, out);
    resampler_.reset();
    input_ = {};
}

bool AudioDecoder::prepare_resampler(AVChannelLayout layout, int sample_rate, int sample_format) {
    if (const Format format{sample_rate, layout.nb_channels, sample_format}; format != input_) {
        input_ = format;
        AVChannelLayout output_layout{};
        av_channel_layout_default(&output_layout, output_.channels);
        SwrContext* resampler = nullptr;
        swr_alloc_set_opts2(&resampler, &output_layout, AV_SAMPLE_FMT_FLT, output_.sample_rate,
                            &layout, static_cast<AVSampleFormat>(sample_format), sample_rate, 0,
                            nullptr);
        resampler_.reset(resampler);
        if (resampler_ && swr_init(resampler) < 0) {
            resampler_.reset();
        }
    }
    return resampler_ != nullptr;
}

void AudioDecoder::resample(const std::uint8_t** planes, int count, std::vector<float>& out) {
    out.clear();
    const int room = resampler_ ? swr_get_out_samples(resampler_.get(), count) : 0;
    if (room <= 0) {
        return;
    }
    const std::size_t channels = output_.channels;
    out.resize(room * channels);
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    out.resize(std::max(swr_convert(resampler_.get(), &bytes, room, planes, count), 0) * channels);
}

}  // namespace tindral::plugin
