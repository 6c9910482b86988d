#pragma once

#include <sonder.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sonder/catalogue.hpp"

namespace sonder {

/// Plays one track at a time through the audio callback, on a thread of its own. The commands only
/// change the state that the thread follows, so none of them waits for it.
///
/// The sound is handed over in real time, a little ahead of being heard. A receiver with a long
/// buffer would otherwise play on for that long after a pause or a seek.
class Player {
public:
    struct Status {
        enum class Phase { Stopped, Playing, Paused, Ended };

        Phase phase = Phase::Stopped;
        Entry track;
        int position_ms = 0;
        std::uint64_t serial = 0;
    };

    Player();
    ~Player();

    void set_audio_callback(SpAudioFn callback, void* user);
    void set_state_callback(SpStateFn callback, void* user);

    void play(OpenTrack track);
    void pause();
    void resume();
    void stop();
    void seek(int position_ms);
    void set_volume(float volume);

    Status status() const;

private:
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;
    using Phase = Status::Phase;

    template <class Function>
    struct Callback {
        Function function = nullptr;
        void* user = nullptr;
    };

    // The callers of all below hold the mutex.
    void enter(Phase phase);
    void jump_to(int position_ms);
    Status current_status() const;

    // The thread's steps. Each gives the mutex up while it waits, decodes or calls back.
    void run();
    void report(Lock& lock);
    void decode(Lock& lock);
    void deliver(Lock& lock);
    void play_step(Lock& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Callback<SpAudioFn> audio_;
    Callback<SpStateFn> state_;
    float volume_ = 1.0F;
    bool quitting_ = false;

    Phase phase_ = Phase::Stopped;
    OpenTrack track_;  ///< its decoder is the thread's alone
    std::uint64_t serial_ = 0;
    std::uint64_t reported_serial_ = 0;

    std::uint64_t jumps_ = 0;  ///< tells the thread that what it was working on is void
    std::optional<int> pending_seek_ms_;
    std::vector<float> pending_samples_;
    bool decoded_all_ = false;
    std::int64_t position_samples_ = 0;
    Clock::time_point heard_until_;  ///< when the sound handed over so far will have been played

    std::thread thread_;
};

}  // namespace sonder
