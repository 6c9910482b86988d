/*
 * Holds one process-wide set of overlay switches and turns them on by name, walking a table that
 * pairs a name with its member.
 */
#include "debug/debug_overlay_state.hpp"

#include <utility>

#include "debug/comma_list.hpp"

namespace tindral::debug {
namespace {

constexpr std::pair<const char*, bool DebugOverlayState::*> kSwitches[] = {
    {"pane_bounds", &DebugOverlayState::pane_bounds},
    {"viewports", &DebugOverlayState::viewports},
    {"scissors", &DebugOverlayState::scissors},
    {"render_phase", &DebugOverlayState::render_phase},
    {"context_label", &DebugOverlayState::context_label},
    {"fbo_target", &DebugOverlayState::fbo_target},
    {"frame_and_step", &DebugOverlayState::frame_and_step},
};

DebugOverlayState g_overlay_state;

}  // namespace

DebugOverlayState& overlay_state() {
    return g_overlay_state;
}

void parse_overlay_flags(const char* list) {
    const std::string_view names = sdk::or_empty(list);
    for (const auto& [name, is_on] : kSwitches) {
        // The |= only adds, so a later call keeps what an earlier one turned on. "all" counts only
        // as the entire list, not as one name among others.
        g_overlay_state.*is_on |= names == "all" || comma_list_has(names, name);
    }
}

}  // namespace tindral::debug
