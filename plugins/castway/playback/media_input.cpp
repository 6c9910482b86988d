/*
 * Opens an input through FFmpeg, picks at most one video and one audio stream, and hands out their
 * packets on one timeline in microseconds. Opening connects, probes, chooses the streams and then
 * builds the timeline, which needs the start times of the chosen streams. Meanwhile FFmpeg polls a
 * callback that stops it at a deadline or a byte limit; once opening is over, the callback answers
 * only to an abort. Reading skips other streams, rewrites timestamps and tells a real end from a
 * failure.
 */
#include "castway/playback/media_input.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "castway/playback/input_options.hpp"
#include "castway/playback/player_log.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

std::span<AVStream*> streams_of(const AVFormatContext& format) {
    return {format.streams, format.nb_streams};
}

bool is_track(const AVStream& stream, AVMediaType type) {
    return stream.codecpar->codec_type == type &&
           (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

// The score only compares streams of one type: pixels for video, channels times sample rate for
// audio. A 1920x1080 video scores 2073600, stereo sound at 48000 Hz 96000.
std::int64_t richness(const AVStream& stream) {
    const AVCodecParameters& codec = *stream.codecpar;
    return codec.codec_type == AVMEDIA_TYPE_VIDEO
               ? std::int64_t{codec.width} * codec.height
               : std::int64_t{codec.ch_layout.nb_channels} * codec.sample_rate;
}

// FFmpeg's own choice wins unless it found nothing or settled on cover art. Then the richest real
// track is taken, the first one on a tie, or null when there is none.
AVStream* best_stream(AVFormatContext& format, AVMediaType type) {
    const int index = av_find_best_stream(&format, type, -1, -1, nullptr, 0);
    if (index >= 0 && is_track(*format.streams[index], type)) {
        return format.streams[index];
    }
    AVStream* best = nullptr;
    for (AVStream* stream : streams_of(format)) {
        if (is_track(*stream, type) && (best == nullptr || richness(*stream) > richness(*best))) {
            best = stream;
        }
    }
    return best;
}

// FFmpeg may give a demuxer several names in one string, such as "mov,mp4,m4a", so a part of it is
// enough to match.
bool is_demuxed_as(const AVFormatContext& format, std::string_view name) {
    return std::string_view(format.iformat->name).find(name) != std::string_view::npos;
}

/// An MP4 file's index often comes after the samples. From a server that ignores ranges FFmpeg has
/// then read past them, and the only place that it can go back to is the very beginning.
void return_to_passed_samples(AVFormatContext& format) {
    AVIOContext* source = format.pb;
    if (!is_demuxed_as(format, "mp4") || (source->seekable & AVIO_SEEKABLE_NORMAL) != 0) {
        return;
    }
    const bool passed = std::ranges::any_of(streams_of(format), [&](AVStream* stream) {
        const AVIndexEntry* first = avformat_index_get_entry(stream, 0);
        return first != nullptr && first->pos < avio_tell(source);
    });
    if (passed) {
        avio_seek(source, 0, SEEK_SET);
    }
}

/// Damaged timestamps can be anything, so the result is held to what can safely be added up.
std::int64_t to_ticks(double seconds) {
    // At this limit the result is 1e18 ticks, about a ninth of what 64 bits hold, which leaves
    // room to add offsets.
    constexpr double kLimit = 1e12;
    return std::llround(std::clamp(seconds, -kLimit, kLimit) * AV_TIME_BASE);
}

}  // namespace

bool MediaInput::open(const MediaOpenRequest& request) {
    // This must be set before `probe`, since `connect` stores the format context in it and the
    // callback reads its bounds.
    opening_ = Opening{.deadline = std::chrono::steady_clock::now() + request.opening_deadline,
                       .allowed = request.opening_deadline};
    const bool probed = probe(request);
    if (!opening_->overrun.empty()) {
        player_log("Gave up opening " + request.url + ": " + opening_->overrun);
    }
    // From here on the deadline and the byte limit no longer apply, so playback may run past both.
    opening_.reset();
    if (!probed) {
        return false;
    }
    // An unknown duration is AV_NOPTS_VALUE, which is negative, so it leaves the duration at 0.
    if (format_->duration > 0) {
        input_duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
    }
    // A recording may come as HLS too, but then it knows how long it is.
    is_live_ = is_network_input(request) && is_demuxed_as(*format_, "hls") &&
               (request.force_network || input_duration_ == 0);
    choose_streams();
    timeline_ = Timeline(earliest_start(), (format_->iformat->flags & AVFMT_TS_DISCONT) != 0);
    return true;
}

bool MediaInput::probe(const MediaOpenRequest& request) {
    if (!connect(request)) {
        return false;
    }
    // This has to come before the stream info is sought, because that reads packets from the
    // current position.
    return_to_passed_samples(*format_);
    // A negative size means that none was stated. `why_reading_stopped` later uses this to judge a
    // closed connection.
    has_stated_length_ = format_->pb != nullptr && avio_size(format_->pb) >= 0;
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) {
        player_log("Failed to find stream info");
        return false;
    }
    // A probe that was cut short by a bound fails here even if FFmpeg reported success.
    return opening_->overrun.empty();
}

// FFmpeg calls this during blocking operations, and a nonzero result makes them give up. `self` is
// the address given in `connect`, so the object must stay where it is while the input is open.
int MediaInput::interrupt(void* self) {
    return static_cast<MediaInput*>(self)->should_give_up() ? 1 : 0;
}

bool MediaInput::should_give_up() {
    if (abort_io_) {
        return true;
    }
    if (!opening_) {
        return false;
    }
    // The first bound to be passed is recorded once and then kept, so every later poll during the
    // opening gives up too.
    if (opening_->overrun.empty()) {
        // FFmpeg may poll while it is still connecting, before there is a source to count bytes
        // from.
        const AVIOContext* source = opening_->format->pb;
        if (std::chrono::steady_clock::now() >= opening_->deadline) {
            opening_->overrun =
                sdk::format("nothing playable within %.0f s",
                            std::chrono::duration<double>(opening_->allowed).count());
        } else if (source != nullptr && source->bytes_read > kMaxOpeningBytes) {
            opening_->overrun = sdk::format("nothing playable in the first %lld MiB",
                                            static_cast<long long>(kMaxOpeningBytes >> 20));
        }
    }
    return !opening_->overrun.empty();
}

bool MediaInput::connect(const MediaOpenRequest& request) {
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        player_log("Failed to allocate format context");
        return false;
    }
    // The callback is in place before the input is opened, so that connecting can be interrupted
    // as well.
    format->interrupt_callback = {interrupt, this};
    opening_->format = format;

    AVDictionary* options = nullptr;
    for (const auto& [name, value] : input_options(request)) {
        av_dict_set(&options, name.c_str(), value.c_str(), 0);
    }
    // On failure this frees the context. Either way it leaves us the options that it did not use.
    const int error = avformat_open_input(&format, request.url.c_str(), nullptr, &options);
    const CPtr<AVDictionary, av_dict_free> unused(options);
    // After a failure `format` is null, which leaves `format_` empty.
    format_.reset(format);
    if (error < 0) {
        player_log("Failed to open: " + request.url);
    }
    return error >= 0;
}

void MediaInput::choose_streams() {
    streams_ = {best_stream(*format_, AVMEDIA_TYPE_VIDEO),
                best_stream(*format_, AVMEDIA_TYPE_AUDIO)};
    // Otherwise every rendition in an HLS manifest would be downloaded.
    for (AVStream* stream : streams_of(*format_)) {
        if (stream != streams_.video && stream != streams_.audio) {
            stream->discard = AVDISCARD_ALL;
        }
    }
    if (streams_.video != nullptr) {
        const AVRational rate = av_guess_frame_rate(format_.get(), streams_.video, nullptr);
        // An unknown rate has a zero in it and keeps the default of 1/30 s. A rate of 25/1 gives
        // 0.04 s.
        if (rate.num > 0 && rate.den > 0) {
            frame_duration_ = av_q2d(av_inv_q(rate));
        }
    }
}

// Start times are compared in seconds because each stream has its own time base. Tick 126000 at
// 1/90000 is 1.4 s, so sound that starts at 1.35 s wins. The result is empty when neither stream
// states a start.
std::optional<double> MediaInput::earliest_start() const {
    std::optional<double> earliest;
    for (const AVStream* stream : {streams_.video, streams_.audio}) {
        if (stream != nullptr && stream->start_time != AV_NOPTS_VALUE) {
            const double start =
                static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
            earliest = std::min(earliest.value_or(start), start);
        }
    }
    return earliest;
}

void MediaInput::drop(Track track) {
    // The slot is emptied first, so `read` no longer matches the track and a second call does
    // nothing.
    if (AVStream* stream = std::exchange(streams_[track], nullptr)) {
        stream->discard = AVDISCARD_ALL;
    }
}

Expected<Track, int> MediaInput::read(AVPacket& packet) {
    while (!abort_io_) {
        // This frees what the caller left in the packet, or the packet skipped in the last round.
        av_packet_unref(&packet);
        if (const int error = av_read_frame(format_.get(), &packet); error < 0) {
            return unexpected(why_reading_stopped(error));
        }
        // Only live input loses its damaged packets here; those of a file are passed on.
        const bool damaged = is_live_ && (packet.flags & AV_PKT_FLAG_CORRUPT) != 0;
        for (const Track track : kTracks) {
            if (!damaged && streams_[track] == format_->streams[packet.stream_index]) {
                retime(packet, track);
                return track;
            }
        }
    }
    return unexpected(AVERROR_EXIT);
}

// The order of the two corrections matters. An end that hides EIO first becomes EIO, and turns
// back into an end only if no length was stated; with a stated length it stays an error.
int MediaInput::why_reading_stopped(int error) const {
    const AVIOContext* source = format_->pb;
    if (source == nullptr) {
        return error;
    }
    // Some demuxers take any failure of the source for its end.
    if (error == AVERROR_EOF && source->error < 0) {
        error = source->error;
    }
    // Without a stated length, a download ends when the server closes the connection, which FFmpeg
    // takes for a failure.
    return error == AVERROR(EIO) && !has_stated_length_ ? AVERROR_EOF : error;
}

void MediaInput::retime(AVPacket& packet, Track track) {
    const double unit = av_q2d(streams_[track]->time_base);
    const auto seconds = [unit](std::int64_t ticks) { return static_cast<double>(ticks) * unit; };
    const double length = seconds(packet.duration);
    packet.duration = to_ticks(length);

    // The decoding time is preferred because it rises from packet to packet, while presentation
    // times can go back and forth where frames are reordered.
    const std::int64_t decoded_at = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (decoded_at == AV_NOPTS_VALUE) {
        return;
    }
    // Both stamps get the same offset, which keeps their distance. With a time base of 1/90000, a
    // stamp of 180000 and an offset of -1.4 s become 600000 ticks.
    const double offset = timeline_.offset_for(track, seconds(decoded_at), length);
    for (std::int64_t* stamp : {&packet.pts, &packet.dts}) {
        if (*stamp != AV_NOPTS_VALUE) {
            *stamp = to_ticks(seconds(*stamp) + offset);
        }
    }
}

void MediaInput::seek(double seconds) {
    // With a stream index of -1, FFmpeg expects the time in AV_TIME_BASE units, which is what
    // `to_ticks` returns.
    av_seek_frame(format_.get(), -1, to_ticks(timeline_.seek(seconds)), AVSEEK_FLAG_BACKWARD);
}

}  // namespace tindral::plugin
