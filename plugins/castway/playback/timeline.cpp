#include "castway/playback/timeline.hpp"

#include <cmath>

namespace tindral::plugin {
namespace {

/// Within this a step back is a real overlap.
constexpr double kLongestOverlap = 0.2;

}  // namespace

double Timeline::offset_for(Track track, double time, double duration) {
    origin_ = origin_.value_or(time);
    if (expected_[track]) {
        const double step = time - jumps_[track] - *expected_[track];
        if (may_jump_ && (step > kLongestGap || step < -kLongestOverlap)) {
            // Both tracks share the correction, so they stay in step with each other.
            for (const Track each : kTracks) {
                jumps_[each] += step;
            }
        } else if (track == Track::Audio && std::abs(step) > kLongestGap) {
            // In other formats only a broken stamp leaps so far, and the silence to bridge it
            // would never end. A still picture, on the other hand, may stand for longer.
            jumps_.audio += step;
        }
    }
    expected_[track] = time - jumps_[track] + duration;
    return -(*origin_ + jumps_[track]);
}

double Timeline::seek(double position) {
    jumps_ = {};
    expected_ = {};
    return origin_.value_or(0) + position;
}

}  // namespace tindral::plugin
