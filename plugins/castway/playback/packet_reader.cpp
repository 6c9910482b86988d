/*
 * A thread of its own moves packets from the input into one queue per track, and the decoding side
 * takes them out under the same mutex. The thread sleeps on `changed_` until a wanted track runs
 * short, a seek empties the queues or a stop is requested. Once it runs, it alone seeks, reads and
 * flushes the input, so `seek` merely leaves its target in `seek_target_`. Breaks in the packets
 * are passed on through the `restart` flags, the end and errors through `ended_` and `failure_`.
 */
#include "castway/playback/packet_reader.hpp"

#include <algorithm>

#include "castway/playback/input_options.hpp"
#include "castway/playback/player_log.hpp"
#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

/// A second or two of either track.
constexpr std::size_t kEnoughPackets = 64;
/// Twenty seconds of video at 60 frames a second, and about three minutes of sound.
constexpr PerTrack<double> kMaxPackets{.video = 1200, .audio = 8192};
// 64 MiB for each track, not for both together. It is a double so that `fill` divides without
// truncating.
constexpr double kMaxBytes = 64 << 20;
/// A track that sends nothing for this long while the pictures come has stopped for a while.
constexpr std::chrono::seconds kSoundPatience{2};

}  // namespace

void PacketReader::start(bool with_video, bool with_audio) {
    if (thread_.joinable()) {
        return;
    }
    arrived_.audio = std::chrono::steady_clock::now();
    held_.video.wanted = with_video;
    held_.audio.wanted = with_audio;
    // Unwanted tracks are dropped before the thread exists, because afterwards the input is the
    // thread's alone.
    for (const Track track : kTracks) {
        if (!held_[track].wanted) {
            input_.drop(track);
        }
    }
    thread_ = std::jthread([this](const std::stop_token& stop) {
        sdk::guarded([&] { run(stop); });
        const std::lock_guard lock(mutex_);
        ended_ = true;
    });
}

void PacketReader::seek(double seconds) {
    const std::lock_guard lock(mutex_);
    for (const Track track : kTracks) {
        // A new Held empties the queue and zeroes its byte count in one step; only `wanted`
        // survives.
        held_[track] = {.wanted = held_[track].wanted, .restart = true};
    }
    seek_target_ = seconds;
    arrived_.audio = std::chrono::steady_clock::now();
    // `wants_more` is false while this is set, so without the reset a seek made after the end
    // would never wake the thread.
    ended_ = false;
    failure_.reset();
    changed_.notify_one();
}

PacketReader::Next PacketReader::take(Track track) {
    const std::lock_guard lock(mutex_);
    Held& held = held_[track];
    // Worked out before the pop: the call that hands out the last packet still says false, and the
    // next one reports the end.
    Next next{.ended = ended_ && held.packets.empty()};
    if (!held.packets.empty()) {
        next.packet = std::move(held.packets.front());
        held.packets.pop_front();
        held.bytes -= next.packet->size;
        changed_.notify_one();
    }
    return next;
}

bool PacketReader::take_restart(Track track) {
    const std::lock_guard lock(mutex_);
    return std::exchange(held_[track].restart, false);
}

// True only while no sound is queued, and then in two cases: the video is half way to its bound,
// such as 600 of 1200 packets, or video has come since the last sound and that sound is two
// seconds old.
bool PacketReader::sound_is_missing() const {
    const std::lock_guard lock(mutex_);
    // Short of the bound itself, so that the answer does not flicker with each packet taken.
    const bool pictures_wait =
        fill(Track::Video) >= 0.5 ||
        (arrived_.video > arrived_.audio &&
         std::chrono::steady_clock::now() - arrived_.audio >= kSoundPatience);
    return held_.audio.packets.empty() && pictures_wait;
}

std::optional<int> PacketReader::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void PacketReader::run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        std::unique_lock lock(mutex_);
        // Gives the condition's value, so false means that a stop was requested while nothing more
        // was wanted.
        if (!changed_.wait(lock, stop, [this] { return wants_more(); })) {
            return;
        }
        // The target is claimed under the lock but sought without it, so that a slow server does
        // not block `take`.
        const auto target = std::exchange(seek_target_, std::nullopt);
        lock.unlock();
        if (target) {
            input_.seek(*target);
        }
        read_one(stop);
    }
}

void PacketReader::read_one(const std::stop_token& stop) {
    av::Packet packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    const auto track = input_.read(*packet);
    // Errors of a live input never set `ended_`: after the pause the loop simply reads again. A
    // new seek or a stop cuts the pause short.
    if (!track && input_.is_live()) {
        const auto pause = recover_live_input(track.error());
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, stop, pause, [this] { return seek_target_.has_value(); });
        return;
    }
    live_error_count_ = 0;

    const std::lock_guard lock(mutex_);
    if (seek_target_) {
        return;  // it is from before the seek
    }
    ended_ = !track;
    // Reaching the end and being aborted both end the reading, but neither counts as a failure.
    if (!track && track.error() != AVERROR_EOF && track.error() != AVERROR_EXIT) {
        failure_ = track.error();
    }
    // To a decoder, an empty packet would mean the end of the input.
    if (track && packet->size > 0) {
        held_[*track].bytes += packet->size;
        held_[*track].packets.push_back(std::move(packet));
        arrived_[*track] = std::chrono::steady_clock::now();
    }
}

// Only the reading thread touches the error count, so it needs no lock. The count starts again
// from 0 after a successful read.
std::chrono::milliseconds PacketReader::recover_live_input(int error) {
    ++live_error_count_;
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF || error == AVERROR_EXIT) {
        return live_poll_pause(live_error_count_);
    }
    const LiveRetry retry = live_retry(live_error_count_);
    if (retry.log) {
        player_log(sdk::format("Live read retry after error: %s (count=%ld)",
                               av::error_text(error).c_str(), live_error_count_));
    }
    if (retry.flush) {
        player_log("Live stream stalled, flushing demux/decoders");
        input_.flush();
        const std::lock_guard lock(mutex_);
        held_.video.restart = held_.audio.restart = true;
    }
    return retry.pause;
}

// The mutex must be held. With 10 sound packets and 1199 of video it reads on for the sound; at
// 1200 it stops, however short the sound is.
bool PacketReader::wants_more() const {
    const auto is_short = [this](Track track) {
        return held_[track].wanted && held_[track].packets.size() < kEnoughPackets;
    };
    const auto is_full = [this](Track track) { return fill(track) >= 1; };
    return !ended_ && std::ranges::any_of(kTracks, is_short) &&
           std::ranges::none_of(kTracks, is_full);
}

// The fuller of the two measures counts: 600 video packets are 0.5 by number, but if they hold 48
// MiB the result is 0.75.
double PacketReader::fill(Track track) const {
    const Held& held = held_[track];
    return std::max(static_cast<double>(held.packets.size()) / kMaxPackets[track],
                    static_cast<double>(held.bytes) / kMaxBytes);
}

}  // namespace tindral::plugin
