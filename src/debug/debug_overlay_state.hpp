#pragma once

namespace tindral::debug {

struct DebugOverlayState {
    bool pane_bounds = false;
    bool viewports = false;
    bool scissors = false;
    bool render_phase = false;
    bool context_label = false;
    bool fbo_target = false;
    bool frame_and_step = false;

    bool operator==(const DebugOverlayState&) const = default;
};

DebugOverlayState& overlay_state();

/// Turns on the switches that a comma list names, or every one for "all". `list` may be null.
void parse_overlay_flags(const char* list);

}  // namespace tindral::debug
