/*
 * Keeps an ordered list of sound effects, runs blocks of samples through it in place, and measures
 * the peak and RMS of the sound it is given to meter. One mutex guards the list, the levels and
 * the fault messages, and process holds it for the whole block, so work done under it elsewhere
 * delays the sound. The private helpers find, insert and run take no lock themselves and expect
 * the caller to hold it. Faults gather in a list until take_faults empties it.
 */
#include "host/core/dsp_chain.hpp"

#include <algorithm>
#include <cmath>

#include "base/json.hpp"
#include "sdk/plugin.h"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

// 48000 / 20 = 2400 frames, or 50 ms, for each published reading.
constexpr int kMeterFrames = kSampleRate / 20;

}  // namespace

std::uint32_t DspChain::add(std::string_view type_id, int position) {
    const auto type = std::ranges::find(catalog_, type_id, &DspType::id);
    if (type == catalog_.end()) {
        return 0;
    }
    // Built before the lock is taken, since making a processor can allocate a lot: a delay holds
    // 96000 floats. The id stays 0 until the lock is held.
    Effect effect{0, &*type, type->make()};
    for (const DspParam& param : type->params) {
        effect.params.push_back(param.initial);
    }
    const std::lock_guard lock(mutex_);
    // Counting starts at 1, which leaves 0 to mean failure, and a removed effect's id is not
    // handed out again.
    effect.id = ++last_id_;
    insert(std::move(effect), position);
    return last_id_;
}

void DspChain::remove(std::uint32_t effect) {
    const std::lock_guard lock(mutex_);
    if (const auto found = find(effect); found != effects_.end()) {
        effects_.erase(found);
    }
}

void DspChain::move(std::uint32_t effect, int position) {
    const std::lock_guard lock(mutex_);
    if (const auto found = find(effect); found != effects_.end()) {
        // Taken out before the erase, which invalidates `found`. The position therefore counts in
        // the chain without this effect: in A, B, C, moving A to 1 gives B, A, C.
        Effect moved = std::move(*found);
        effects_.erase(found);
        insert(std::move(moved), position);
    }
}

void DspChain::set_enabled(std::uint32_t effect, bool enabled) {
    const std::lock_guard lock(mutex_);
    if (const auto found = find(effect); found != effects_.end()) {
        if (enabled && !found->enabled) {
            // Or it would begin with the sound that it held when it was bypassed.
            found->processor = found->type->make();
        }
        found->enabled = enabled;
    }
}

void DspChain::set_param(std::uint32_t effect, std::string_view param, float value) {
    const std::lock_guard lock(mutex_);
    const auto found = find(effect);
    // std::clamp would let NaN through, so it is refused here; an infinite value ends at the
    // nearer limit.
    if (found == effects_.end() || std::isnan(value)) {
        return;
    }
    const std::vector<DspParam>& specs = found->type->params;
    if (const auto spec = std::ranges::find(specs, param, &DspParam::id); spec != specs.end()) {
        // `params` has one value for each spec, in the same order, so the index of one serves the
        // other.
        found->params[spec - specs.begin()] = std::clamp(value, spec->min, spec->max);
    }
}

std::string DspChain::catalog_json() const {
    Json types = Json::array();
    for (const DspType& type : catalog_) {
        Json params = Json::array();
        for (const DspParam& param : type.params) {
            params.push_back({{"id", param.id},
                              {"label", param.label},
                              {"min", param.min},
                              {"max", param.max},
                              {"step", param.step},
                              {"default", param.initial}});
        }
        types.push_back({{"type_id", type.id}, {"display_name", type.name}, {"params", params}});
    }
    return dump_json({{"effect_types", types}});
}

std::string DspChain::chain_json() const {
    const std::lock_guard lock(mutex_);
    Json effects = Json::array();
    for (const Effect& effect : effects_) {
        Json params = Json::object();
        for (std::size_t i = 0; i < effect.params.size(); ++i) {
            params[effect.type->params[i].id] = effect.params[i];
        }
        effects.push_back({{"effect_id", effect.id},
                           {"type_id", effect.type->id},
                           {"display_name", effect.type->name},
                           {"enabled", effect.enabled},
                           {"wet", 1},
                           {"params", params}});
    }
    const Json bus{{"bus", TINDRAL_BUS_PLAYBACK}, {"effects", effects}};
    return dump_json({{"buses", Json::array({bus})}});
}

void DspChain::process(std::span<float> samples) {
    const std::lock_guard lock(mutex_);
    for (Effect& effect : effects_) {
        if (effect.enabled) {
            run(effect, samples);
        }
    }
}

void DspChain::run(Effect& effect, std::span<float> samples) {
    // Checked after each effect, so that a bad sample does not reach the next one in the chain.
    effect.processor->process(samples, effect.params);
    const auto invalid = [](float sample) { return !std::isfinite(sample); };
    if (std::ranges::none_of(samples, invalid)) {
        return;
    }
    std::ranges::replace_if(samples, invalid, 0.0F);
    // The old processor may hold NaN in its memory and would go on giving it out. The parameters
    // live in the effect and survive the change.
    effect.processor = effect.type->make();
    if (!std::exchange(effect.faulted, true)) {
        faults_.push_back(
            sdk::format("Sound effect %u (%s) gave out samples that are not numbers; "
                        "they were silenced and it started again",
                        effect.id, effect.type->name));
    }
}

Levels DspChain::levels() const {
    const std::lock_guard lock(mutex_);
    return levels_;
}

std::vector<DspChain::Effect>::iterator DspChain::find(std::uint32_t effect) {
    return std::ranges::find(effects_, effect, &Effect::id);
}

void DspChain::insert(Effect effect, int position) {
    // In a chain of three, -5 becomes 0 and 9 becomes 3, which appends.
    const int index = std::clamp(position, 0, static_cast<int>(effects_.size()));
    effects_.insert(effects_.begin() + index, std::move(effect));
}

std::vector<std::string> DspChain::take_faults() {
    const std::lock_guard lock(mutex_);
    return std::exchange(faults_, {});
}

void DspChain::meter(std::span<const float> samples) {
    const std::lock_guard lock(mutex_);
    // Takes whole frames only. The running sums carry over between calls, so blocks need not line
    // up with the metering period.
    for (; samples.size() >= kChannels; samples = samples.subspan(kChannels)) {
        for (int channel = 0; channel < kChannels; ++channel) {
            running_peak_[channel] = std::max(running_peak_[channel], std::abs(samples[channel]));
            running_energy_[channel] += samples[channel] * samples[channel];
        }
        if (++running_frames_ == kMeterFrames) {
            // Publishes the period and clears the sums in one step. A steady 0.5 gives an energy
            // of 2400 * 0.25 = 600, and the root of 600 / 2400 is 0.5 again.
            levels_.peak = std::exchange(running_peak_, {});
            std::ranges::transform(
                std::exchange(running_energy_, {}), levels_.rms.begin(),
                [](double energy) { return static_cast<float>(std::sqrt(energy / kMeterFrames)); });
            running_frames_ = 0;
        }
    }
}

}  // namespace tindral::host
