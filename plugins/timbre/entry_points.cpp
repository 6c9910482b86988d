#include "timbre/entry_points.hpp"

#include <optional>

#include "sdk/callback.hpp"
#include "timbre/timbre_plugin.hpp"

namespace tindral::plugin::timbre {
namespace {

constexpr const char* kPluginId = "timbre";

/// Empty unless the plugin is running; the entry points and the action then do nothing.
std::optional<TimbrePlugin> g_plugin;

void action_open_panel(TindralHost* host, void* /*user*/) {
    if (g_plugin && g_plugin->create_panel() < 0) {
        sdk::Host(host, kPluginId).log_error(kPanelRefused);
    }
}

int plugin_init(TindralHost* raw_host) {
    const sdk::Host host(raw_host, kPluginId);
    g_plugin.emplace(host).create_panel();
    host.register_action("timbre.open_panel", "Open Timbre panel",
                         sdk::entry_point<action_open_panel>, nullptr);
    host.log_info("Timbre plugin initialized");
    return TINDRAL_PLUGIN_OK;
}

// The panels are left to the host, which calls none of their callbacks from here on.
void plugin_shutdown(TindralHost* /*host*/) {
    g_plugin.reset();
}

void plugin_on_frame(TindralHost* /*host*/, double /*dt*/) {
    if (g_plugin) {
        g_plugin->tick();
    }
}

TindralPluginInfo plugin_get_info() {
    return {TINDRAL_API_VERSION, kPluginId, "0.1.0", "DSP effect chain control panel",
            TINDRAL_PLUGIN_AUTHOR};
}

int plugin_on_create_pane(TindralHost* /*host*/) {
    return g_plugin && g_plugin->create_panel() >= 0 ? TINDRAL_PLUGIN_OK : TINDRAL_PLUGIN_FAILED;
}

constexpr TindralPluginExports g_exports{
    .plugin_init = sdk::entry_point<plugin_init>,
    .plugin_shutdown = sdk::entry_point<plugin_shutdown>,
    .plugin_on_frame = sdk::entry_point<plugin_on_frame>,
    .plugin_get_info = plugin_get_info,
    .plugin_on_create_pane = sdk::entry_point<plugin_on_create_pane>,
};

}  // namespace

const TindralPluginExports& plugin_exports() {
    return g_exports;
}

}  // namespace tindral::plugin::timbre
