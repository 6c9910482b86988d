#pragma once

#include <list>

#include "timbre/dsp_widget_controller.hpp"

namespace tindral::plugin::timbre {

inline constexpr const char* kPanelRefused = "Failed to create DSP panel";

/// Owns the panels, of which there may be any number.
class TimbrePlugin {
public:
    explicit TimbrePlugin(sdk::Host host) : host_(host) {}

    /// Returns the new panel's id; -1 when the host refuses it.
    int create_panel();
    void tick();

private:
    sdk::Host host_;
    std::list<DspWidgetController> controllers_;  ///< their widgets hold their addresses
};

}  // namespace tindral::plugin::timbre
