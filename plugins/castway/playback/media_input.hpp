#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "base/av.hpp"
#include "castway/playback/timeline.hpp"
#include "castway/resolve/media_open_request.hpp"
#include "render/expected.hpp"

namespace tindral::plugin {

/// An open file or stream, and the video and audio tracks chosen from it.
class MediaInput {
public:
    /// The unit of the timestamps that `read` hands out.
    static constexpr AVRational kTimeBase{1, AV_TIME_BASE};

    bool open(const MediaOpenRequest& request);

    // These stay as `open` found them. Times are seconds.
    /// A live input has no end: when reading fails, it is tried again.
    bool is_live() const { return is_live_; }
    double duration() const { return input_duration_; }
    double frame_duration() const { return frame_duration_; }

    /// Makes the operations below give up, now and for good. For any thread.
    void abort() { abort_io_ = true; }

    // The rest is for one thread at a time.

    /// Null when there is none. Cover art does not count as video.
    AVStream* stream(Track track) const { return streams_[track]; }
    /// Stops fetching the track.
    void drop(Track track);

    /// The next packet of a chosen track, timed from the start of playback, or FFmpeg's error:
    /// AVERROR_EOF only at the end of the input, AVERROR_EXIT once aborted.
    Expected<Track, int> read(AVPacket& packet);
    /// To the last key frame before `seconds`. On failure the input stays where it is.
    void seek(double seconds);
    void flush() { avformat_flush(format_.get()); }

    /// What opening may read at most, whatever the server sends.
    static constexpr std::int64_t kMaxOpeningBytes = std::int64_t{256} << 20;

private:
    /// Bounds connecting and probing, which FFmpeg would otherwise keep up for as long as the
    /// server sends anything.
    struct Opening {
        std::chrono::steady_clock::time_point deadline;
        std::chrono::milliseconds allowed;
        const AVFormatContext* format = nullptr;
        std::string overrun;  ///< which bound was passed
    };

    static int interrupt(void* self);
    bool should_give_up();
    bool probe(const MediaOpenRequest& request);
    bool connect(const MediaOpenRequest& request);
    void choose_streams();
    std::optional<double> earliest_start() const;
    void retime(AVPacket& packet, Track track);
    int why_reading_stopped(int error) const;

    std::atomic<bool> abort_io_ = false;
    /// Only while `open` runs, on its thread, before any other thread uses the input.
    std::optional<Opening> opening_;
    av::Input format_;
    PerTrack<AVStream*> streams_;
    Timeline timeline_;
    bool is_live_ = false;
    bool has_stated_length_ = false;
    double input_duration_ = 0;
    double frame_duration_ = 1.0 / 30;
};

}  // namespace tindral::plugin
