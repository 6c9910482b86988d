/*
 * Opens an FFmpeg decoder for one track and then drives it in small steps. step() asks the codec
 * for a frame first, and takes a packet from the reader only when the codec wants more input, so a
 * caller repeats it until it reports a frame, a wait or the end. The time and length are read from
 * the same AVFrame that the next step overwrites, so they must be used before it.
 */
#include "castway/playback/decoder.hpp"

#include "castway/playback/player_log.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

const char* name_of(Track track) {
    return track == Track::Video ? "video" : "audio";
}

}  // namespace

Expected<Decoder, std::string> Decoder::open(const AVStream& stream, Track track, bool is_live) {
    const AVCodecID id = stream.codecpar->codec_id;
    const AVCodec* kind = avcodec_find_decoder(id);
    if (kind == nullptr) {
        return unexpected(sdk::format("No decoder for %s codec id=%d", name_of(track), id));
    }
    Decoder decoder(av::Codec(avcodec_alloc_context3(kind)), track, is_live);
    AVCodecContext* codec = decoder.codec_.get();
    // A codec context or a frame that could not be allocated is reported as out of memory, and the
    // null context is never passed on.
    int error = codec != nullptr && decoder.frame_
                    ? avcodec_parameters_to_context(codec, stream.codecpar)
                    : AVERROR(ENOMEM);
    if (error < 0) {
        return unexpected(sdk::format("Failed to copy %s codec parameters: %s", name_of(track),
                                      av::error_text(error).c_str()));
    }
    // frame_time() and frame_length() multiply by this same base, so all three must change
    // together.
    codec->pkt_timebase = MediaInput::kTimeBase;
    if (track == Track::Video) {
        codec->thread_count = 0;  // as many as it sees fit
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    error = avcodec_open2(codec, kind, nullptr);
    if (error < 0) {
        return unexpected(sdk::format("Failed to open %s decoder %s: %s", name_of(track),
                                      kind->name, av::error_text(error).c_str()));
    }
    return decoder;
}

Decoder::Step Decoder::step(PacketReader& reader) {
    // This has to come before a frame is asked for. The flush drops the frames held from before
    // the restart, and lets a codec that had reached its end take packets again.
    if (reader.take_restart(track_)) {
        avcodec_flush_buffers(codec_.get());
    }
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received >= 0) {
        return Step::Frame;
    }
    if (received == AVERROR_EOF) {
        return Step::Finished;
    }
    // Any other error ends this step only; the caller is told to ask again.
    if (received != AVERROR(EAGAIN)) {
        pass_over(received, "frame");
        return Step::Working;
    }

    const auto [packet, ended] = reader.take(track_);
    if (!packet && !ended) {
        return Step::Waiting;
    }
    // At the end the packet is null, which asks for the frames that are still held back.
    const int sent = avcodec_send_packet(codec_.get(), packet.get());
    if (sent == AVERROR_EOF) {
        return Step::Finished;
    }
    // The codec has just asked for input, so an error here means a bad packet, not a full codec.
    // The packet is dropped either way.
    if (sent < 0) {
        pass_over(sent, "packet");
    }
    return Step::Working;
}

std::optional<double> Decoder::frame_time() const {
    const std::int64_t ticks = frame_->best_effort_timestamp;
    if (ticks == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return static_cast<double>(ticks) * av_q2d(MediaInput::kTimeBase);
}

double Decoder::frame_length() const {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    const std::int64_t ticks = frame_->duration;
#else
    const std::int64_t ticks = frame_->pkt_duration;
#endif
    return ticks > 0 ? static_cast<double>(ticks) * av_q2d(MediaInput::kTimeBase) : 0;
}

// A recording's errors are passed over in silence and the codec keeps its state. A live input's
// are logged, and the flush makes the codec start afresh with the packets that follow.
void Decoder::pass_over(int error, const char* what) {
    if (is_live_) {
        player_log(sdk::format("Ignoring live %s %s decode error: %s", name_of(track_), what,
                               av::error_text(error).c_str()));
        avcodec_flush_buffers(codec_.get());
    }
}

}  // namespace tindral::plugin
