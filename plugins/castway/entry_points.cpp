#include "castway/entry_points.hpp"

#include <algorithm>
#include <memory>

#include "castway/actions.hpp"
#include "castway/pane_state.hpp"
#include "castway/playback/ffmpeg_log.hpp"
#include "sdk/callback.hpp"
#include "sdk/gl_loader.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr std::size_t kMaxLogLine = 1023;

Endpoints g_endpoints;
std::unique_ptr<CastwayPlugin> g_plugin;

sdk::Host wrap(TindralHost* host) {
    return {host, kPluginId, kMaxLogLine};
}

void run_action(TindralHost* host, void* action) {
    static_cast<const ActionSpec*>(action)->run({wrap(host), g_endpoints, g_plugin.get()});
}

int plugin_init(TindralHost* raw_host) {
    const sdk::Host host = wrap(raw_host);
    sdk::load_gl();  // Without OpenGL there is still sound.
    g_plugin = std::make_unique<CastwayPlugin>(host, g_endpoints);
    route_ffmpeg_log(host);
    for (const ActionSpec& action : action_table()) {
        host.register_action(action.id, action.label, sdk::entry_point<run_action>,
                             const_cast<ActionSpec*>(&action));
    }
    host.log_info("Castway initialized");
    return TINDRAL_PLUGIN_OK;
}

void plugin_shutdown(TindralHost* host) {
    if (g_plugin) {
        g_plugin.reset();
        unroute_ffmpeg_log();
        wrap(host).log_info("Plugin shut down");
    }
}

void plugin_on_frame(TindralHost* /*host*/, double dt) {
    if (g_plugin) {
        g_plugin->tick(dt);
    }
}

TindralPluginInfo plugin_get_info() {
    return {TINDRAL_API_VERSION, kPluginId, "0.1.0", "Castway with yt-dlp resolver",
            TINDRAL_PLUGIN_AUTHOR};
}

PanelInstance* find_panel(int pane) {
    return g_plugin ? g_plugin->find_instance_by_pane_id(pane) : nullptr;
}

const char* plugin_save_state(TindralHost* /*host*/, int pane) {
    static std::string text;
    const PanelInstance* panel = find_panel(pane);
    if (panel == nullptr) {
        return nullptr;
    }
    // Every panel saves the queue that they share, and all go into one file.
    text = save_pane_state(panel->session, panel->controller.session_volume_to_keep(),
                           panel->search, g_plugin->services().queue,
                           kSavedQueueBytes / std::max<std::size_t>(g_plugin->panel_count(), 1));
    return text.c_str();
}

void plugin_restore_state(TindralHost* /*host*/, int pane, const char* text) {
    if (PanelInstance* panel = find_panel(pane); panel != nullptr && text != nullptr) {
        PlayerServices& services = g_plugin->services();
        restore_pane_state(text, panel->session, panel->search, services.queue);
        panel->controller.settle_stream_volume();
        ++services.queue_revision;
    }
}

int plugin_on_create_pane(TindralHost* /*host*/) {
    return g_plugin && g_plugin->create_panel() != nullptr ? TINDRAL_PLUGIN_OK
                                                           : TINDRAL_PLUGIN_FAILED;
}

constexpr TindralPluginExports kExports{
    .plugin_init = sdk::entry_point<plugin_init>,
    .plugin_shutdown = sdk::entry_point<plugin_shutdown>,
    .plugin_on_frame = sdk::entry_point<plugin_on_frame>,
    .plugin_get_info = plugin_get_info,
    .plugin_save_pane_state = sdk::entry_point<plugin_save_state>,
    .plugin_restore_pane_state = sdk::entry_point<plugin_restore_state>,
    .plugin_on_create_pane = sdk::entry_point<plugin_on_create_pane>,
};

}  // namespace

const TindralPluginExports& plugin_exports(Endpoints endpoints) {
    g_endpoints = std::move(endpoints);
    return kExports;
}

}  // namespace tindral::plugin::castway
