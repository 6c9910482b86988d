#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/audio_format.hpp"
#include "host/core/dsp_effects.hpp"

namespace tindral::host {

/// Linear amplitudes, one for each channel.
struct Levels {
    std::array<float, kChannels> peak{};
    std::array<float, kChannels> rms{};
};

/// The effects of the playback bus, and the meter behind them. Any thread may use it.
class DspChain {
public:
    explicit DspChain(std::span<const DspType> catalog = dsp_catalog()) : catalog_(catalog) {}

    /// The new effect's id; 0 for an unknown type. Positions are held to the chain.
    std::uint32_t add(std::string_view type_id, int position);
    void remove(std::uint32_t effect);
    void move(std::uint32_t effect, int position);
    void set_enabled(std::uint32_t effect, bool enabled);
    void set_param(std::uint32_t effect, std::string_view param, float value);

    std::string catalog_json() const;
    std::string chain_json() const;

    /// An effect whose output is not all finite numbers has those samples silenced and starts
    /// again from silence.
    void process(std::span<float> samples);
    /// Of the sound as it is sent.
    void meter(std::span<const float> samples);

    /// Of the last whole twentieth of a second.
    Levels levels() const;

    /// Each effect that has given out samples that are not numbers, in words, once.
    std::vector<std::string> take_faults();

private:
    struct Effect {
        std::uint32_t id;
        const DspType* type;
        std::unique_ptr<DspProcessor> processor;
        std::vector<float> params{};
        bool enabled = true;
        bool faulted = false;
    };

    std::vector<Effect>::iterator find(std::uint32_t effect);
    void insert(Effect effect, int position);
    void run(Effect& effect, std::span<float> samples);

    std::span<const DspType> catalog_;
    mutable std::mutex mutex_;
    std::vector<Effect> effects_;
    std::uint32_t last_id_ = 0;

    Levels levels_;
    std::array<float, kChannels> running_peak_{};
    std::array<double, kChannels> running_energy_{};
    int running_frames_ = 0;
    std::vector<std::string> faults_;
};

}  // namespace tindral::host
