#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "castway/playback/audio_decoder.hpp"
#include "castway/playback/frame_queue.hpp"
#include "castway/playback/video_decoder.hpp"

namespace tindral::plugin {

/// One run of the decode thread, which keeps the host's stream and the frame queue filled. It never
/// blocks on either, so a full one cannot starve the other and destruction is prompt.
///
/// The host's position is the player's clock, so each sample must go out at its own time: where the
/// sound begins late, has a gap or ends before the picture, silence is written in its place.
class DecodeLoop {
public:
    /// They are the thread's to use until the loop is destroyed. A missing track's are null.
    struct Parts {
        PacketReader& reader;
        VideoDecoder* video;
        FrameQueue& frames;
        AudioDecoder* audio;
        const AudioOutput* output;
    };

    /// What comes before `start`, in seconds of playing time, is left out.
    DecodeLoop(const Parts& parts, double start, bool is_live);

    /// All of the input has been handed on.
    bool finished() const { return finished_; }
    /// All of the input has been handed on, and `played` seconds cover what was written and the
    /// last picture's own time.
    bool has_played_out(double played) const;

private:
    void run(const std::stop_token& stop);

    // Each `feed_` does a little work, or returns false when there is none to do just now.
    bool feed_audio();
    bool feed_video();

    bool write_pending_sound();
    bool has_pending_sound() const { return silence_ > 0 || !unwritten_.empty(); }
    void place_samples(std::optional<double> time);
    bool keep_time_for_picture(double until);
    void drop_frames_behind_the_sound() const;
    void queue_frame();
    double place_picture(double stamp, double length);

    double floats_per_second() const { return 1.0 * format_.sample_rate * format_.channels; }
    /// Seconds given to the host, silence included.
    double sound_written() const { return static_cast<double>(written_) / floats_per_second(); }
    std::int64_t floats_in(double seconds) const;
    double sound_end() const { return start_ + sound_written(); }

    const Parts parts_;
    const double start_;
    const bool is_live_;
    const AudioFormat format_;

    bool audio_ended_;
    std::int64_t silence_ = 0;  ///< floats of it, to go out before `unwritten_`
    std::vector<float> samples_;
    std::span<const float> unwritten_;
    std::atomic<std::int64_t> written_ = 0;

    bool video_ended_;
    double picture_end_;  ///< the time of the last frame that was queued
    /// When the latest picture stops being current, and the length of the last step between two.
    double picture_until_;
    double picture_step_ = 0;
    /// What has been taken off the pictures' own stamps where they leapt, and when the next picture
    /// is expected.
    double picture_shift_ = 0;
    std::optional<double> next_picture_;

    std::atomic<bool> finished_ = false;
    std::jthread decode_thread_;
};

}  // namespace tindral::plugin
