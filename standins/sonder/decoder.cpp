#include "sonder/decoder.hpp"

#include <sonder.h>

#include <algorithm>
#include <limits>

namespace sonder {
namespace {

namespace av = tindral::av;

constexpr AVRational kMilliseconds{1, 1000};

// FFmpeg goes by a file's content, and its playlist formats would open the files that they name.
constexpr const char* kFormats = "aac,aiff,flac,matroska,mov,mp3,ogg,wav";

av::Frame make_output_frame() {
    av::Frame frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = SP_SAMPLE_RATE;
    av_channel_layout_default(&frame->ch_layout, SP_CHANNELS);
    return frame;
}

/// A file that only counts its channels gets the usual layout for that number.
void assume_layout(AVFrame& frame) {
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&frame.ch_layout, frame.ch_layout.nb_channels);
    }
}

}  // namespace

tindral::Expected<std::unique_ptr<Decoder>, std::string> Decoder::open(
    const std::filesystem::path& file) {
    auto decoder = std::make_unique<Decoder>();
    int status = decoder->open_input(file);
    if (status >= 0) {
        status = decoder->open_codec();
    }
    if (status < 0) {
        return tindral::unexpected(av::error_text(status));
    }
    return decoder;
}

int Decoder::open_input(const std::filesystem::path& file) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    AVFormatContext* input = nullptr;
    const std::string url = "file:" + file.string();
    const int status = avformat_open_input(&input, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    input_.reset(input);
    return status < 0 ? status : avformat_find_stream_info(input, nullptr);
}

int Decoder::open_codec() {
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) {
        return index;
    }
    stream_ = input_->streams[index];
    codec_.reset(avcodec_alloc_context3(codec));
    codec_->pkt_timebase = stream_->time_base;
    const int status = avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
    return status < 0 ? status : avcodec_open2(codec_.get(), codec, nullptr);
}

std::string Decoder::tag(const char* name) const {
    // Ogg keeps its tags with the stream.
    for (const AVDictionary* tags : {input_->metadata, stream_->metadata}) {
        if (const AVDictionaryEntry* entry = av_dict_get(tags, name, nullptr, 0)) {
            return entry->value;
        }
    }
    return {};
}

int Decoder::duration_ms() const {
    return static_cast<int>(std::clamp<std::int64_t>(input_->duration / (AV_TIME_BASE / 1000), 0,
                                                     std::numeric_limits<int>::max()));
}

std::vector<float> Decoder::read() {
    const av::Frame frame(av_frame_alloc());
    std::vector<float> samples;
    while (samples.empty()) {
        const int status = avcodec_receive_frame(codec_.get(), frame.get());
        if (status == AVERROR(EAGAIN) && feed_codec()) {
            continue;
        }
        if (status < 0) {
            break;
        }
        if (!ends_before_seek_target(*frame)) {
            assume_layout(*frame);
            samples = convert(*frame);
        }
    }
    return samples;
}

bool Decoder::feed_codec() {
    const av::Packet packet(av_packet_alloc());
    if (av_read_frame(input_.get(), packet.get()) < 0) {
        return avcodec_send_packet(codec_.get(), nullptr) >= 0;
    }
    if (packet->stream_index == stream_->index) {
        avcodec_send_packet(codec_.get(), packet.get());  // A damaged packet is only a gap.
    }
    return true;
}

bool Decoder::ends_before_seek_target(const AVFrame& frame) const {
    return frame.pts != AV_NOPTS_VALUE && frame.pts + frame.pkt_duration < seek_target_;
}

std::vector<float> Decoder::convert(const AVFrame& frame) {
    const av::Frame output = make_output_frame();
    if (swr_convert_frame(resampler_.get(), output.get(), &frame) < 0) {
        // The format changed in mid-file; the next frame sets the resampler up again.
        swr_close(resampler_.get());
        return {};
    }
    const auto* first = reinterpret_cast<const float*>(output->data[0]);
    return {first, first + std::ptrdiff_t{output->nb_samples} * SP_CHANNELS};
}

void Decoder::seek(int position_ms) {
    const std::int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
    seek_target_ = start + av_rescale_q(position_ms, kMilliseconds, stream_->time_base);
    av_seek_frame(input_.get(), stream_->index, seek_target_, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_.get());
}

}  // namespace sonder
