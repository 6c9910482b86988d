#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "castway/playback/media_input.hpp"

namespace tindral::plugin {

/// Reads an input ahead of the decoders, on a thread of its own, so that waiting for a server never
/// holds up what has already arrived.
///
/// The tracks need not come evenly mixed: a fragment may bring seconds of video before any of its
/// sound. So it reads on while either track is short of packets, and holds the other's meanwhile,
/// up to a bound.
class PacketReader {
public:
    struct Next {
        /// Null when none is waiting.
        av::Packet packet;
        /// No packet will come any more.
        bool ended = false;
    };

    explicit PacketReader(MediaInput& input) : input_(input) {}
    /// Aborts the input.
    ~PacketReader() { input_.abort(); }

    /// From the first call on, the input is this object's alone. Later calls do nothing.
    void start(bool with_video, bool with_audio);

    /// Drops the packets that are held; those that follow come from the new place.
    void seek(double seconds);

    Next take(Track track);

    /// True once after each break in the packets: the decoder must forget what it holds.
    bool take_restart(Track track);

    /// Whether so much video has come without any sound, or for so long, that there is no sense in
    /// waiting for it.
    bool sound_is_missing() const;

    /// Why an input that is not live stopped before its end: FFmpeg's error. None after the end.
    std::optional<int> failure() const;

private:
    struct Held {
        bool wanted = false;
        bool restart = false;
        std::deque<av::Packet> packets;
        std::size_t bytes = 0;
    };

    void run(const std::stop_token& stop);
    void read_one(const std::stop_token& stop);
    /// Returns how long to wait before the next read.
    std::chrono::milliseconds recover_live_input(int error);
    bool wants_more() const;
    /// 1 at the track's bound.
    double fill(Track track) const;

    MediaInput& input_;
    long live_error_count_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    PerTrack<Held> held_;
    std::optional<double> seek_target_;
    bool ended_ = false;
    std::optional<int> failure_;
    /// When each track's last packet came. For the sound, the start of reading counts as one.
    PerTrack<std::chrono::steady_clock::time_point> arrived_;

    std::jthread thread_;
};

}  // namespace tindral::plugin
