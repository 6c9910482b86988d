#pragma once

#include <optional>

#include "castway/playback/track.hpp"

namespace tindral::plugin {

/// Maps an input's own timestamps to playing time, which starts at 0 and runs on without a break.
/// All in seconds.
class Timeline {
public:
    /// Within this many seconds a step forward is a real gap; beyond it the clock has been reset.
    static constexpr double kLongestGap = 10;

    Timeline() = default;

    /// Without an `origin`, the first packet is taken for the start. `may_jump` is for formats
    /// whose clock restarts in mid-stream, as that of a broadcast does around advertisements.
    Timeline(std::optional<double> origin, bool may_jump) : origin_(origin), may_jump_(may_jump) {}

    /// What to add to the timestamps of the next packet, which is decoded at `time`.
    double offset_for(Track track, double time, double duration);

    /// Returns the input's own time for `position`, and expects the packets to go on from there.
    double seek(double position);

private:
    std::optional<double> origin_;
    bool may_jump_ = false;
    PerTrack<double> jumps_;
    PerTrack<std::optional<double>> expected_;
};

}  // namespace tindral::plugin
