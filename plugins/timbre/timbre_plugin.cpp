/*
 * Opens panels and gives each a controller, which later ticks drive.
 */
#include "timbre/timbre_plugin.hpp"

namespace tindral::plugin::timbre {
namespace {

constexpr float kShareOfWindow = 0.4F;

}  // namespace

int TimbrePlugin::create_panel() {
    const int panel = host_.ui_create_panel("right", "Timbre", kShareOfWindow);
    if (panel < 0) {
        host_.log_error(kPanelRefused);
        return -1;
    }
    // Widgets keep the controller's address, and a std::list never moves its elements as more
    // panels are added.
    controllers_.emplace_back(host_, panel);
    return panel;
}

void TimbrePlugin::tick() {
    for (DspWidgetController& controller : controllers_) {
        controller.tick();
    }
}

}  // namespace tindral::plugin::timbre
