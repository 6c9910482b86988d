/*
 * Keeps numbers within their range and on its steps, and decides which kinds of node can take the
 * focus.
 */
#include "host/core/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace tindral::host {

float Range::held(float number) const {
    return std::fmin(std::fmax(number, std::fmin(min, max)), std::fmax(min, max));
}

float Range::snapped(float number) const {
    // From 1 in steps of 2, 4.2 becomes 5; `held` follows because the last step may pass `max`.
    return held(step > 0 ? min + std::round((number - min) / step) * step : number);
}

bool Node::takes_focus() const {
    constexpr NodeKind kControls[] = {NodeKind::Clickable, NodeKind::Button,   NodeKind::Toggle,
                                      NodeKind::Slider,    NodeKind::Dropdown, NodeKind::List};
    return is_field() || std::ranges::count(kControls, kind) > 0;
}

}  // namespace tindral::host
