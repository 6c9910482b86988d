/*
 * Sums the queued samples of the playing streams into an output block and keeps a mono tail of the
 * result for captures. A pull mixes, runs the DSP chain, passes each sample through `sendable`,
 * meters and then records. The mutex guards the streams, captures, volumes and the tail; a pull
 * holds it while mixing and again while recording, but not while the DSP chain runs.
 */
#include "host/core/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace tindral::host {
namespace {

/// A whole second, because network inputs deliver their sound in bursts.
constexpr std::size_t kStreamCapacity = std::size_t{kSampleRate} * kChannels;
constexpr std::size_t kHeardCapacity = 16384;
constexpr std::size_t kFramesUntilIdle = kSampleRate / 4;
constexpr float kAudible = 1e-4F;

// NaN is caught first because `clamp` would hand it back unchanged.
float valid_volume(float volume) {
    return std::isnan(volume) ? 0 : std::clamp(volume, 0.0F, 1.0F);
}

}  // namespace

// Runs `apply` under the lock, so it must not call a method that locks again. An unknown or closed
// stream is skipped without a sign.
template <class Change>
void Mixer::change(StreamId stream, Change apply) {
    const std::lock_guard lock(mutex_);
    if (const auto found = streams_.find(stream); found != streams_.end()) {
        apply(found->second);
    }
}

void Mixer::pull(std::span<float> output) {
    const bool any_stream_played = mix_streams(output);
    dsp_.process(output);
    // Comes before the meter and the recording, so that both see the very samples that go out.
    std::ranges::transform(output, output.begin(), sendable);
    dsp_.meter(output);
    record(output, any_stream_played);
}

bool Mixer::mix_streams(std::span<float> output) {
    std::ranges::fill(output, 0.0F);
    bool any_played = false;
    const std::lock_guard lock(mutex_);
    for (auto& [id, stream] : streams_) {
        if (!stream.playing) {
            continue;
        }
        // Rounded down to whole frames: with two channels, 7 queued samples give 6, and the last
        // waits for its partner. Where a stream runs short, the zeros filled in above remain.
        const auto count = std::min(output.size(), stream.queued.size() / kChannels * kChannels);
        for (float& sum : output.first(count)) {
            // One NaN would stay in the filters' feedback for good.
            const float sample = stream.queued.front();
            sum += std::isfinite(sample) ? sample * stream.volume * master_volume_ : 0;
            stream.queued.pop_front();
        }
        // Only delivered samples count, so the position stands still while the queue is empty.
        stream.samples_played += count;
        any_played |= count > 0;
    }
    return any_played;
}

void Mixer::record(std::span<const float> output, bool any_stream_played) {
    // The DSP chain may still sound after the streams have run dry; that keeps the recording
    // going.
    const bool echoing =
        std::ranges::any_of(output, [](float x) { return std::abs(x) > kAudible; });
    const std::lock_guard lock(mutex_);
    silent_frames_ = any_stream_played || echoing ? 0 : silent_frames_ + output.size() / kChannels;
    // Gaps of up to a quarter of a second are recorded as they are. A longer one empties the tail,
    // and silence never starts a new one.
    if (silent_frames_ > kFramesUntilIdle || (silent_frames_ > 0 && heard_.empty())) {
        heard_.clear();
        return;
    }
    for (; output.size() >= kChannels; output = output.subspan(kChannels)) {
        heard_.push_back((output[0] + output[1]) / 2);
    }
    while (heard_.size() > kHeardCapacity) {
        heard_.pop_front();
    }
}

// Ids start at 1 and share one counter with captures. A new stream does not play until it is
// started.
Mixer::StreamId Mixer::open(Owner owner) {
    const std::lock_guard lock(mutex_);
    return streams_.emplace(++last_id_, Stream{owner}).first->first;
}

void Mixer::close(StreamId stream) {
    const std::lock_guard lock(mutex_);
    streams_.erase(stream);
}

void Mixer::start(StreamId stream) {
    change(stream, [](Stream& s) { s.playing = true; });
}

void Mixer::pause(StreamId stream) {
    change(stream, [](Stream& s) { s.playing = false; });
}

// Unlike a pause, this drops the queued sound and sets the position back to zero. A flush drops
// only the queue.
void Mixer::stop(StreamId stream) {
    change(stream, [](Stream& s) {
        s.playing = false;
        s.queued.clear();
        s.samples_played = 0;
    });
}

void Mixer::flush(StreamId stream) {
    change(stream, [](Stream& s) { s.queued.clear(); });
}

// Takes what fits and returns that count, so the caller has to offer the rest again. Only this
// method adds to the queue, which therefore never exceeds the capacity, and the subtraction cannot
// wrap.
std::size_t Mixer::write(StreamId stream, std::span<const float> samples) {
    std::size_t taken = 0;
    change(stream, [&](Stream& s) {
        const auto fitting =
            samples.first(std::min(samples.size(), kStreamCapacity - s.queued.size()));
        s.queued.insert(s.queued.end(), fitting.begin(), fitting.end());
        taken = fitting.size();
    });
    return taken;
}

double Mixer::position(StreamId stream) const {
    const std::lock_guard lock(mutex_);
    const auto found = streams_.find(stream);
    const std::uint64_t samples = found != streams_.end() ? found->second.samples_played : 0;
    // The count includes the samples of every channel, hence the division by both rate and
    // channels.
    return static_cast<double>(samples) / (kSampleRate * kChannels);
}

// Volume is applied while mixing, so a change also affects sound that is already queued.
void Mixer::set_volume(StreamId stream, float volume) {
    change(stream, [&](Stream& s) { s.volume = valid_volume(volume); });
}

float Mixer::master_volume() const {
    const std::lock_guard lock(mutex_);
    return master_volume_;
}

void Mixer::set_master_volume(float volume) {
    const std::lock_guard lock(mutex_);
    master_volume_ = valid_volume(volume);
}

void Mixer::describe(StreamId stream, std::string description) {
    change(stream, [&](Stream& s) { s.description = std::move(description); });
}

// The lowest id with a description wins, whether or not that stream is playing.
std::string Mixer::now_playing() const {
    const std::lock_guard lock(mutex_);
    for (const auto& [id, stream] : streams_) {
        if (!stream.description.empty()) {
            return stream.description;
        }
    }
    return {};
}

int Mixer::open_capture(Owner owner) {
    const std::lock_guard lock(mutex_);
    return captures_.emplace(++last_id_, Capture{owner}).first->first;
}

void Mixer::close_capture(int capture) {
    const std::lock_guard lock(mutex_);
    captures_.erase(capture);
}

void Mixer::set_capturing(int capture, bool capturing) {
    const std::lock_guard lock(mutex_);
    if (const auto found = captures_.find(capture); found != captures_.end()) {
        found->second.capturing = capturing;
    }
}

std::size_t Mixer::read_capture(int capture, std::span<float> samples) const {
    const std::lock_guard lock(mutex_);
    const auto found = captures_.find(capture);
    if (found == captures_.end() || !found->second.capturing) {
        return 0;
    }
    // Hands out the newest samples without removing them, so captures do not take sound from each
    // other and successive reads may overlap.
    const std::size_t count = std::min(samples.size(), heard_.size());
    std::copy(heard_.end() - static_cast<std::ptrdiff_t>(count), heard_.end(), samples.begin());
    return count;
}

void Mixer::remove_owned_by(Owner owner) {
    const auto owned = [&](const auto& entry) { return entry.second.owner == owner; };
    const std::lock_guard lock(mutex_);
    std::erase_if(streams_, owned);
    std::erase_if(captures_, owned);
}

}  // namespace tindral::host
