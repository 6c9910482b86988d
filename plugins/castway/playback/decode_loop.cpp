#include "castway/playback/decode_loop.hpp"

#include <algorithm>
#include <cmath>

#include "sdk/callback.hpp"

namespace tindral::plugin {
namespace {

using Step = Decoder::Step;

constexpr std::chrono::milliseconds kIdlePause{5};
/// Containers round their timestamps. Following every such step would be heard as crackling.
constexpr double kSoundTolerance = 0.04;
constexpr double kRounding = 0.001;

}  // namespace

DecodeLoop::DecodeLoop(const Parts& parts, double start, bool is_live)
    : parts_(parts),
      start_(start),
      is_live_(is_live),
      format_(parts.audio != nullptr ? parts.audio->output_format() : AudioFormat{}),
      audio_ended_(parts.audio == nullptr),
      video_ended_(parts.video == nullptr),
      picture_end_(start),
      picture_until_(start),
      decode_thread_([this](const std::stop_token& stop) {
          sdk::guarded([&] { run(stop); });
          finished_ = true;
      }) {}

bool DecodeLoop::has_played_out(double played) const {
    // Only the decode thread writes them, and it has finished.
    return finished_ && start_ + played >= std::max(sound_end(), picture_until_) - kRounding;
}

void DecodeLoop::run(const std::stop_token& stop) {
    if (parts_.audio != nullptr) {
        parts_.audio->drain(samples_);  // of an earlier run
    }
    while (!stop.stop_requested()) {
        // The sound goes ahead of the picture only when that can get no further. It drives the
        // clock, so otherwise a slow decoder's frames would all come too late to be shown.
        if ((sound_end() < picture_end_ && feed_audio()) || feed_video() || feed_audio()) {
            continue;
        }
        if (audio_ended_ && video_ended_ && !has_pending_sound()) {
            return;
        }
        std::this_thread::sleep_for(kIdlePause);
    }
}

bool DecodeLoop::feed_audio() {
    if (parts_.audio == nullptr) {
        return false;
    }
    if (has_pending_sound()) {
        return write_pending_sound();
    }
    if (audio_ended_) {
        return keep_time_for_picture(picture_until_);
    }
    Decoder& decoder = parts_.audio->decoder();
    switch (decoder.step(parts_.reader)) {
        case Step::Frame:
            parts_.audio->convert(samples_);
            place_samples(decoder.frame_time());
            break;
        case Step::Finished:
            parts_.audio->drain(samples_);
            place_samples(std::nullopt);
            audio_ended_ = true;
            break;
        case Step::Waiting:
            return parts_.reader.sound_is_missing() && keep_time_for_picture(picture_end_);
        case Step::Working: break;
    }
    return true;
}

bool DecodeLoop::write_pending_sound() {
    static constexpr std::array<float, 4096> kSilence{};
    std::int64_t taken = 0;
    if (silence_ > 0) {
        const std::int64_t most = std::ssize(kSilence) / format_.channels * format_.channels;
        taken = parts_.output->write(std::span(kSilence).first(std::min(silence_, most)));
        silence_ -= taken;
    } else {
        taken = parts_.output->write(unwritten_);
        unwritten_ = unwritten_.subspan(taken);
    }
    written_ += taken;
    return taken > 0;
}

/// Makes `samples_` the next to go out, so that the first of them is heard at `time`.
void DecodeLoop::place_samples(std::optional<double> time) {
    unwritten_ = samples_;
    const double gap = time.value_or(sound_end()) - sound_end();
    const double tolerance = written_ == 0 ? kRounding : kSoundTolerance;
    if (gap > tolerance) {
        silence_ = floats_in(gap);
    } else if (gap < -tolerance) {
        unwritten_ = unwritten_.subspan(std::min(floats_in(-gap), std::ssize(unwritten_)));
    }
}

/// Without sound the clock would stand still, and the queued frames would never fall due.
bool DecodeLoop::keep_time_for_picture(double until) {
    silence_ = floats_in(std::max(until - sound_end(), 0.0));
    return silence_ > 0;
}

bool DecodeLoop::feed_video() {
    if (video_ended_) {
        return false;
    }
    drop_frames_behind_the_sound();
    if (parts_.frames.is_full(is_live_)) {
        return false;
    }
    const Step step = parts_.video->decoder().step(parts_.reader);
    if (step == Step::Frame) {
        queue_frame();
    }
    video_ended_ = step == Step::Finished;
    return step != Step::Waiting;
}

/// The sound plays on however seldom the host draws. Its next frame must find a current picture.
void DecodeLoop::drop_frames_behind_the_sound() const {
    if (const auto played = parts_.output != nullptr ? parts_.output->position() : std::nullopt) {
        parts_.frames.drop_late(start_ + *played);
    }
}

void DecodeLoop::queue_frame() {
    const Decoder& decoder = parts_.video->decoder();
    const std::optional<double> stamp = decoder.frame_time();
    const double time =
        std::max(stamp ? place_picture(*stamp, decoder.frame_length()) : picture_end_, 0.0);
    if (time < start_ - kRounding) {
        return;
    }
    MediaFrame frame = parts_.frames.take_spare();
    frame.pts = time;
    if (parts_.video->convert(frame)) {
        // A picture without a length of its own lasts as long as the step to it.
        if (time > picture_end_) {
            picture_step_ = time - picture_end_;
        }
        const double length = decoder.frame_length() > 0 ? decoder.frame_length() : picture_step_;
        picture_end_ = std::max(picture_end_, time);
        picture_until_ = std::max(picture_until_, time + length);
        parts_.frames.push(std::move(frame));
    }
}

/// A picture's stamp that leaps further than a gap can be, either way, is broken, however steady
/// the packets' decoding stamps were: from there on the pictures go on where they were expected. A
/// still picture is expected for as long as its frame says.
double DecodeLoop::place_picture(double stamp, double length) {
    double time = stamp - picture_shift_;
    if (next_picture_ && std::abs(time - *next_picture_) > Timeline::kLongestGap) {
        picture_shift_ += time - *next_picture_;
        time = *next_picture_;
    }
    next_picture_ = time + length;
    return time;
}

std::int64_t DecodeLoop::floats_in(double seconds) const {
    return std::llround(seconds * format_.sample_rate) * format_.channels;
}

}  // namespace tindral::plugin
