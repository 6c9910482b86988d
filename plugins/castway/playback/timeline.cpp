#include "castway/playback/timeline.hpp"

namespace tindral::plugin {
namespace {

// Within these limits a step is a real gap or overlap; beyond them the clock has been reset.
constexpr double kLongestGap = 10;
constexpr double kLongestOverlap = 0.2;

}  // namespace

double Timeline::offset_for(Track track, double time, double duration) {
    origin_ = origin_.value_or(time);
    if (may_jump_ && expected_[track]) {
        const double step = time - jumps_ - *expected_[track];
        if (step > kLongestGap || step < -kLongestOverlap) {
            // Both tracks share the correction, so they stay in step with each other.
            jumps_ += step;
        }
    }
    expected_[track] = time - jumps_ + duration;
    return -(*origin_ + jumps_);
}

double Timeline::seek(double position) {
    jumps_ = 0;
    expected_ = {};
    return origin_.value_or(0) + position;
}

}  // namespace tindral::plugin
