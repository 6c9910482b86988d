#include "parley/entry_points.hpp"

#include <optional>

#include "parley/chat_app.hpp"
#include "sdk/callback.hpp"
#include "sdk/gl_loader.hpp"

namespace tindral::plugin::parley {
namespace {

/// Made anew by each start. It outlives the shut-down, since the host may still hold its actions
/// and its pane state.
std::optional<ChatApp> g_app;

int plugin_init(TindralHost* host) {
    g_app.reset();  // a start that fails leaves nothing that an earlier host made
    if (!sdk::load_gl()) {
        sdk::Host(host, kPluginId).log_error("Failed to load GL");
        return TINDRAL_PLUGIN_FAILED;
    }
    g_app.emplace(host, make_default_transport()).init();
    return TINDRAL_PLUGIN_OK;
}

void plugin_shutdown(TindralHost* /*host*/) {
    if (g_app) {
        g_app->shutdown();
    }
}

void plugin_on_frame(TindralHost* /*host*/, double dt) {
    if (g_app) {
        g_app->on_frame(Seconds(dt));
    }
}

TindralPluginInfo plugin_get_info() {
    return {TINDRAL_API_VERSION, kPluginId, "0.4.0",
            "Parley plugin with conversations and local history", TINDRAL_PLUGIN_AUTHOR};
}

const char* plugin_save_pane_state(TindralHost* /*host*/, int pane) {
    return g_app ? g_app->save_pane_state(pane) : "{}";
}

void plugin_restore_pane_state(TindralHost* /*host*/, int /*pane*/, const char* json) {
    if (g_app) {
        g_app->restore_pane_state(json);
    }
}

int plugin_on_create_pane(TindralHost* /*host*/) {
    if (g_app) {
        g_app->open_panel();
    }
    return TINDRAL_PLUGIN_OK;
}

}  // namespace

const TindralPluginExports& plugin_exports() {
    using sdk::entry_point;
    static constexpr TindralPluginExports exports{
        entry_point<plugin_init>,
        entry_point<plugin_shutdown>,
        entry_point<plugin_on_frame>,
        entry_point<plugin_get_info>,
        entry_point<plugin_save_pane_state>,
        entry_point<plugin_restore_pane_state>,
        entry_point<plugin_on_create_pane>,
    };
    return exports;
}

}  // namespace tindral::plugin::parley
