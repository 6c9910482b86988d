/*
 * Connects the host's callbacks to a single GlazeState, held in g_plugin. plugin_init loads GL,
 * builds the state and stores it in g_plugin once it is known to have an effect; plugin_shutdown
 * destroys it. Frame calls, actions and busy look at g_plugin first, so a call before a successful
 * init or after shutdown reaches no state. The host gets its entry points through the table that
 * plugin_exports returns.
 */
#include "glaze/entry_points.hpp"

#include <memory>

#include "glaze/glaze_state.hpp"
#include "glaze/notices.hpp"
#include "sdk/callback.hpp"
#include "sdk/gl_loader.hpp"

namespace glaze {
namespace {

constexpr const char* kPluginId = "glaze";

/// Null unless the plugin is running; the entry points and actions then do nothing.
std::unique_ptr<GlazeState> g_plugin;

sdk::Host wrap(TindralHost* host) {
    return {host, kPluginId, kLongText};
}

// Makes a plain function out of a member function, since the actions are registered with a null
// user pointer: run_action<&GlazeState::action_next> calls action_next on g_plugin.
template <void (GlazeState::*Action)()>
void run_action(TindralHost* /*host*/, void* /*user*/) {
    if (g_plugin) {
        (*g_plugin.*Action)();
    }
}

void action_toggle(TindralHost* host, void* /*user*/) {
    if (g_plugin) {
        g_plugin->toggle();
    } else {
        wrap(host).log_warn("toggle: no plugin or no effects");
    }
}

struct Action {
    const char* id;
    const char* label;
    const char* keys;  ///< null for none
    TindralActionFn callback;
};

constexpr Action kActions[] = {
    {"glaze.toggle", "Toggle current shader effect on focused pane", "Ctrl+Shift+F",
     sdk::entry_point<action_toggle>},
    {"glaze.next", "Cycle to next shader effect", "Ctrl+Shift+]",
     sdk::entry_point<run_action<&GlazeState::action_next>>},
    {"glaze.prev", "Cycle to previous shader effect", "Ctrl+Shift+[",
     sdk::entry_point<run_action<&GlazeState::action_prev>>},
    {"glaze.off", "Remove all shader effects from focused pane", nullptr,
     sdk::entry_point<run_action<&GlazeState::action_off>>},
    {"glaze.params", "Open parameter tuning panel for current shader effect", "Ctrl+Shift+;",
     sdk::entry_point<run_action<&GlazeState::action_params>>},
};

void register_actions(const sdk::Host& host) {
    for (const Action& action : kActions) {
        host.register_action(action.id, action.label, action.callback, nullptr);
    }
    // A second pass, so that each action id is registered before a key is bound to it.
    for (const Action& action : kActions) {
        if (action.keys != nullptr) {
            host.bind_action_shortcut(action.keys, action.id);
        }
    }
}

int plugin_init(TindralHost* raw_host) {
    const sdk::Host host = wrap(raw_host);
    if (!sdk::load_gl()) {
        host.log_error("Failed to load GL function pointers");
        return TINDRAL_PLUGIN_FAILED;
    }
    auto plugin = std::make_unique<GlazeState>(host, choose_shader_dir(host.config_get(kPluginId)));
    // Returning here destroys the local state and leaves g_plugin null, so later callbacks find no
    // plugin.
    if (plugin->effect_count() == 0) {
        host.log_error("No effects compiled successfully");
        return TINDRAL_PLUGIN_FAILED;
    }
    // The event subscription made in the constructor holds the object's address, which moving the
    // unique_ptr does not change. g_plugin is set before the actions are registered, so they find
    // it from the start.
    g_plugin = std::move(plugin);
    register_actions(host);
    host.log_info(sdk::format("Loaded %zu effects (%zu builtin)", g_plugin->effect_count(),
                              g_plugin->builtin_count()));
    return TINDRAL_PLUGIN_OK;
}

void plugin_shutdown(TindralHost* host) {
    if (g_plugin) {
        // Runs the destructor, which still calls the host to detach and destroy the effects.
        g_plugin.reset();
        wrap(host).log_info("Glaze shut down");
    }
}

void plugin_on_frame(TindralHost* /*host*/, double dt) {
    if (g_plugin) {
        g_plugin->on_frame(dt);
    }
}

TindralPluginInfo plugin_get_info() {
    return {TINDRAL_API_VERSION, kPluginId, "0.1.0",
            "Built-in post-processing shader effects with hot-reload", TINDRAL_PLUGIN_AUTHOR};
}

constexpr TindralPluginExports g_exports{
    .plugin_init = sdk::entry_point<plugin_init>,
    .plugin_shutdown = sdk::entry_point<plugin_shutdown>,
    .plugin_on_frame = sdk::entry_point<plugin_on_frame>,
    .plugin_get_info = plugin_get_info,
};

}  // namespace

const TindralPluginExports& plugin_exports() {
    return g_exports;
}

bool busy() {
    return g_plugin && g_plugin->busy();
}

}  // namespace glaze
