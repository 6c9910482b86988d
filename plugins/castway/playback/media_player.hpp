#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "castway/playback/media_frame.hpp"
#include "castway/playback/video_decoder.hpp"
#include "castway/resolve/media_open_request.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin {

enum class PlayerState : std::uint8_t { Stopped, Playing, Paused };

/// Plays one file or stream: its sound into a stream of the host, its pictures into
/// `current_frame`. The sound that the host has played is the clock; without sound, the frame times
/// are. Either stands still while the input is starved.
///
///     MediaInput -> PacketReader -> DecodeLoop -> AudioOutput
///                   (a thread)      (a thread) -> FrameQueue -> update()
///
/// Every operation belongs to the frame thread. Diagnostics go to standard error.
class MediaPlayer {
public:
    explicit MediaPlayer(const sdk::Host& host, PictureFormat pictures = PictureFormat::AsDecoded);
    ~MediaPlayer();

    /// Closes the previous input, then connects and probes on a thread of its own.
    void begin_open(const MediaOpenRequest& request);
    /// Waits for that no longer than `patience`, and is false while it is still under way. After
    /// it the player is open if there was a video or an audio stream that can be decoded.
    bool finish_open(std::chrono::milliseconds patience);
    /// Both, for as long as it takes. Says whether the player is open.
    bool open(const MediaOpenRequest& request);
    bool open(const std::string& url) { return open(MediaOpenRequest{.url = url}); }
    /// Also gives up an opening. Returns promptly, whatever the server is doing.
    void close();

    /// Starts or resumes. Stays stopped when there is no picture and the host cannot play sound.
    void play();
    void pause();
    /// The input stays open and is not rewound.
    void stop();
    /// Held to the input's duration, and ignored by an input that is not seekable.
    void seek(double seconds);
    /// Held to 0..1. It outlasts the input.
    void set_volume(float volume);

    /// Presents the newest frame that is due, and notices the end. Call it once for each frame of
    /// the host.
    void update(double dt);

    PlayerState state() const { return play_state_; }
    /// Why the player stopped before the end of its input, in FFmpeg's words; empty after the end
    /// and while it plays. An input that is live has no end and is read again instead.
    const std::string& failure() const { return failure_; }
    bool is_open() const { return media_ != nullptr; }
    bool has_video() const;
    bool has_audio() const;
    // In seconds; 0 when closed or unknown.
    double position() const;
    double duration() const;
    /// The request's title, or else the last part of its URL.
    std::string file_name() const;

    /// Null while there is none. Valid until the next `update`.
    const MediaFrame* current_frame() const;
    /// When the earliest picture that is decoded and not yet shown is due; none while the decoder
    /// has none ready.
    std::optional<double> next_frame_time() const;
    /// Counts the frames presented, over all inputs.
    std::uint64_t frame_serial() const { return presented_frames_; }

private:
    struct Media;

    bool start();

    sdk::Host host_;
    PictureFormat pictures_;
    std::unique_ptr<Media> opening_;
    std::unique_ptr<Media> media_;
    PlayerState play_state_ = PlayerState::Stopped;
    std::string failure_;
    float volume_ = 1;
    std::uint64_t presented_frames_ = 0;
};

}  // namespace tindral::plugin
