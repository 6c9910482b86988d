#include "sonder/player.hpp"

#include <algorithm>
#include <utility>

#include "sdk/callback.hpp"

namespace sonder {
namespace {

using namespace std::chrono_literals;

constexpr int kSamplesPerMs = SP_SAMPLE_RATE * SP_CHANNELS / 1000;
constexpr auto kLead = 200ms;
constexpr auto kRetryDelay = 5ms;

/// Runs `work` with the lock given up.
template <class Work>
auto unlocked(std::unique_lock<std::mutex>& lock, const Work& work) {
    lock.unlock();
    auto result = work();
    lock.lock();
    return result;
}

}  // namespace

Player::Player() : thread_([this] { tindral::sdk::guarded([this] { run(); }); }) {}

Player::~Player() {
    {
        const Lock lock(mutex_);
        quitting_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void Player::set_audio_callback(SpAudioFn callback, void* user) {
    const Lock lock(mutex_);
    audio_ = {callback, user};
}

void Player::set_state_callback(SpStateFn callback, void* user) {
    const Lock lock(mutex_);
    state_ = {callback, user};
}

void Player::play(OpenTrack track) {
    const Lock lock(mutex_);
    track_ = std::move(track);
    jump_to(0);
    enter(Phase::Playing);
}

void Player::pause() {
    const Lock lock(mutex_);
    if (phase_ == Phase::Playing) {
        enter(Phase::Paused);
    }
}

void Player::resume() {
    const Lock lock(mutex_);
    if (phase_ == Phase::Paused) {
        enter(Phase::Playing);
    }
}

void Player::stop() {
    const Lock lock(mutex_);
    track_ = {};
    jump_to(0);
    enter(Phase::Stopped);
}

void Player::seek(int position_ms) {
    const Lock lock(mutex_);
    if (phase_ == Phase::Stopped) {
        return;
    }
    const int target = std::clamp(position_ms, 0, track_.entry.duration_ms);
    jump_to(target);
    pending_seek_ms_ = target;
    enter(phase_ == Phase::Ended ? Phase::Paused : phase_);
}

void Player::set_volume(float volume) {
    const Lock lock(mutex_);
    volume_ = volume > 0 ? std::min(volume, 1.0F) : 0;
}

Player::Status Player::status() const {
    const Lock lock(mutex_);
    return current_status();
}

void Player::enter(Phase phase) {
    phase_ = phase;
    ++serial_;
    changed_.notify_one();
}

void Player::jump_to(int position_ms) {
    ++jumps_;
    pending_seek_ms_.reset();
    pending_samples_.clear();
    decoded_all_ = false;
    position_samples_ = std::int64_t{position_ms} * kSamplesPerMs;
}

Player::Status Player::current_status() const {
    return {phase_, track_.entry, static_cast<int>(position_samples_ / kSamplesPerMs), serial_};
}

void Player::run() {
    Lock lock(mutex_);
    while (!quitting_) {
        if (reported_serial_ != serial_) {
            report(lock);
        } else if (phase_ == Phase::Playing) {
            play_step(lock);
        } else {
            changed_.wait(lock);
        }
    }
}

void Player::play_step(Lock& lock) {
    const Clock::time_point due = decoded_all_ ? heard_until_ : heard_until_ - kLead;
    if (Clock::now() < due) {
        changed_.wait_until(lock, due);
    } else if (decoded_all_) {
        enter(Phase::Ended);
    } else if (pending_samples_.empty()) {
        decode(lock);
    } else {
        deliver(lock);
    }
}

void Player::report(Lock& lock) {
    reported_serial_ = serial_;
    const Status now = current_status();
    const auto [callback, user] = state_;
    const SpPlaybackState state{.playing = now.phase == Phase::Playing,
                                .position_ms = now.position_ms,
                                .duration_ms = now.track.duration_ms,
                                .track_uri = now.track.uri.c_str(),
                                .title = now.track.name.c_str(),
                                .artist = now.track.artist.c_str(),
                                .album = now.track.album.c_str(),
                                .artwork_url = ""};
    if (callback != nullptr) {
        lock.unlock();
        callback(&state, user);
        lock.lock();
    }
}

void Player::decode(Lock& lock) {
    const std::uint64_t jumps = jumps_;
    std::vector<float> samples =
        unlocked(lock, [decoder = track_.decoder, seek = std::exchange(pending_seek_ms_, {})] {
            if (seek) {
                decoder->seek(*seek);
            }
            return decoder->read();
        });
    if (jumps == jumps_) {
        decoded_all_ = samples.empty();
        pending_samples_ = std::move(samples);
    }
}

void Player::deliver(Lock& lock) {
    std::vector<float> samples = pending_samples_;
    for (float& sample : samples) {
        sample *= volume_;
    }
    const std::uint64_t jumps = jumps_;
    const int count = static_cast<int>(samples.size());
    const int taken = unlocked(lock, [&, audio = audio_] {
        if (audio.function == nullptr) {
            return count;
        }
        return std::clamp(
            audio.function(samples.data(), count, SP_SAMPLE_RATE, SP_CHANNELS, audio.user), 0,
            count);
    });

    heard_until_ =
        std::max(heard_until_, Clock::now()) + taken * Clock::duration(1ms) / kSamplesPerMs;
    if (jumps == jumps_) {
        position_samples_ += taken;
        pending_samples_.erase(pending_samples_.begin(), pending_samples_.begin() + taken);
    }
    if (taken < count) {
        changed_.wait_for(lock, kRetryDelay);
    }
}

}  // namespace sonder
