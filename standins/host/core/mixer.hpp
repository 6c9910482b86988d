#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "host/core/dsp_chain.hpp"
#include "host/core/owner.hpp"

namespace tindral::host {

/// Sums the plugins' streams, runs the sum through the DSP chain and lets captures listen in. The
/// operations keep the contracts of their `audio_` namesakes, and any thread may call them.
///
/// Nothing moves until someone pulls: a sound device, a timer or a test.
class Mixer {
public:
    using StreamId = std::uint32_t;

    /// Fills `output` with the next whole frames.
    void pull(std::span<float> output);

    StreamId open(Owner owner);
    void close(StreamId stream);
    void start(StreamId stream);
    void pause(StreamId stream);
    void stop(StreamId stream);
    void flush(StreamId stream);
    std::size_t write(StreamId stream, std::span<const float> samples);
    double position(StreamId stream) const;
    void set_volume(StreamId stream, float volume);

    float master_volume() const;
    void set_master_volume(float volume);

    /// What a stream is playing, in words; empty for nothing.
    void describe(StreamId stream, std::string description);
    std::string now_playing() const;

    int open_capture(Owner owner);
    void close_capture(int capture);
    void set_capturing(int capture, bool capturing);
    std::size_t read_capture(int capture, std::span<float> samples) const;

    void remove_owned_by(Owner owner);

    DspChain& dsp() { return dsp_; }

private:
    struct Stream {
        Owner owner = nullptr;
        std::deque<float> queued{};
        std::uint64_t samples_played = 0;
        float volume = 1;
        bool playing = false;
        std::string description{};
    };

    struct Capture {
        Owner owner = nullptr;
        bool capturing = false;
    };

    template <class Change>
    void change(StreamId stream, Change apply);
    bool mix_streams(std::span<float> output);
    void record(std::span<const float> output, bool any_stream_played);

    DspChain dsp_;

    mutable std::mutex mutex_;
    std::map<StreamId, Stream> streams_;
    std::map<int, Capture> captures_;
    int last_id_ = 0;
    float master_volume_ = 1;
    std::deque<float> heard_;  ///< mono; empty once nothing has played for a while
    std::size_t silent_frames_ = 0;
};

}  // namespace tindral::host
