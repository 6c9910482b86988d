/*
 * Connects the aurora plugin to the host's table of C functions. plugin_init loads GL, reads the
 * configuration, starts the plugin and registers its actions; frames, actions and pane state then
 * go to the one global instance until plugin_shutdown destroys it. That pointer is the shared
 * state that decides whether a call has an effect.
 */
#include "aurora/entry_points.hpp"

#include <memory>

#include "aurora/pane_state.hpp"
#include "aurora/spectrum_plugin.hpp"
#include "sdk/callback.hpp"
#include "sdk/gl_loader.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

// Serves as the plugin's name towards the host and also as its configuration key.
constexpr const char* kPluginId = "aurora";

/// Null unless the plugin is running; the entry points and actions then do nothing.
std::unique_ptr<SpectrumPluginState> g_plugin;

void run_action(TindralHost* /*host*/, void* action) {
    if (g_plugin) {
        g_plugin->run(*static_cast<const SpectrumAction*>(action));
    }
}

int plugin_init(TindralHost* raw_host) {
    const sdk::Host host(raw_host, kPluginId);
    if (!sdk::load_gl()) {
        host.log_error("Failed to load GL function pointers");
        return TINDRAL_PLUGIN_FAILED;
    }
    SpectrumConfig config = parse_spectrum_config(sdk::or_empty(host.config_get(kPluginId)));
    // Being disabled is a success, not a failure: g_plugin stays null and no actions are
    // registered.
    if (!config.enabled) {
        host.log_info("Plugin disabled in config");
        return TINDRAL_PLUGIN_OK;
    }
    auto plugin = std::make_unique<SpectrumPluginState>(host, std::move(config));
    if (!plugin->start()) {
        return TINDRAL_PLUGIN_FAILED;
    }
    // Published only after a successful start; on failure the local pointer destroys the plugin,
    // and the entry points still see null.
    g_plugin = std::move(plugin);

    for (const SpectrumAction& action : spectrum_actions()) {
        // The host takes a plain void pointer, hence the const_cast. run_action restores the
        // const, so the constant table is never written through it.
        host.register_action(action.id, action.label, sdk::entry_point<run_action>,
                             const_cast<SpectrumAction*>(&action));
    }
    host.log_info("Aurora visualizer initialized");
    return TINDRAL_PLUGIN_OK;
}

void plugin_shutdown(TindralHost* host) {
    // Stays silent when the plugin never ran, for example because it was disabled.
    if (g_plugin) {
        g_plugin.reset();
        sdk::Host(host, kPluginId).log_info("Aurora visualizer shut down");
    }
}

void plugin_on_frame(TindralHost* /*host*/, double dt) {
    if (g_plugin) {
        g_plugin->on_frame(dt);
    }
}

TindralPluginInfo plugin_get_info() {
    return {TINDRAL_API_VERSION, kPluginId, "0.1.0", "Real-time aurora visualizer",
            TINDRAL_PLUGIN_AUTHOR};
}

const char* plugin_save_pane_state(TindralHost* /*host*/, int pane) {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string state;
    // A pane that is not the plugin's own gets an empty JSON object.
    state = g_plugin && g_plugin->is_own_pane(pane) ? format_pane_state(g_plugin->model()) : "{}";
    return state.c_str();
}

void plugin_restore_pane_state(TindralHost* /*host*/, int pane, const char* text) {
    // Null and empty text both count as nothing to restore and leave the model unchanged.
    if (*sdk::or_empty(text) != '\0' && g_plugin && g_plugin->is_own_pane(pane)) {
        apply_pane_state(text, g_plugin->model());
    }
}

constexpr TindralPluginExports g_exports{
    .plugin_init = sdk::entry_point<plugin_init>,
    .plugin_shutdown = sdk::entry_point<plugin_shutdown>,
    .plugin_on_frame = sdk::entry_point<plugin_on_frame>,
    .plugin_get_info = plugin_get_info,
    .plugin_save_pane_state = sdk::entry_point<plugin_save_pane_state>,
    .plugin_restore_pane_state = sdk::entry_point<plugin_restore_pane_state>,
};

}  // namespace

const TindralPluginExports& plugin_exports() {
    return g_exports;
}

}  // namespace tindral::plugin
