/*
 * Owns the life of plugins: it loads and registers them, starts and stops them, gives them each
 * frame, and saves and reopens their panels. The constructor fills the function table that each
 * plugin receives. What a plugin registers is tagged with its address as owner, which lets
 * remove_owned_by clear it after a stop or a failed start. Problems go through report to both the
 * log and the on-screen notices.
 */
#include "host/core/host_core.hpp"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>

#include "base/c_ptr.hpp"
#include "base/files.hpp"
#include "host/core/api.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

constexpr double kFlushSeconds = 1;
constexpr std::chrono::seconds kReportShownFor{8};
constexpr int kLargeBlock = 1 << 20;
/// More panels than a screen can show; a longer saved list is a fault, and costs each start.
constexpr std::size_t kMostRestoredPanels = 32;

/// Past its first free of a large block glibc serves blocks up to 32 MiB from its heaps, and keeps
/// them when they are freed: the pictures of a video would stay resident long after it closed.
/// Blocks this large come from the system and go back to it.
void give_large_blocks_back() {
    // A static initializer runs once per process, however many hosts are made. The limit is 1 MiB,
    // and setting it by hand also turns off glibc's own adjustment of it.
    [[maybe_unused]] static const int pinned = mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace

HostCore::HostCore(Services given)
    : services(std::move(given)),
      settings(user_config_dir(), [this](const std::string& text) { report(Level::Warn, text); }) {
    give_large_blocks_back();
    add_service_operations(api);
    add_window_operations(api);
    add_widget_operations(api);
    add_sound_operations(api);
    // Without an effects service its entries in the table are not filled in.
    if (services.effects) {
        add_effect_operations(api);
    }
}

HostCore::~HostCore() {
    // Plugins are shut down here, while the members that they call through the table still exist.
    stop_all();
}

Plugin* HostCore::load(const std::filesystem::path& library) {
    // The code stays mapped for good: codec and driver libraries do not survive being unloaded.
    const CPtr<void, dlclose> handle(
        dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    // A failed dlopen and a missing entry point share one branch, and dlerror describes whichever
    // happened.
    void* const entry = handle ? dlsym(handle.get(), "tindral_plugin_init") : nullptr;
    if (entry == nullptr) {
        report(Level::Error, sdk::format("Cannot load plugin: %s", sdk::or_empty(dlerror())));
        return nullptr;
    }
    const TindralPluginExports* exports = reinterpret_cast<decltype(&tindral_plugin_init)>(entry)();
    // A null answer becomes an empty table, which add turns down because it has no id.
    return add(exports != nullptr ? *exports : TindralPluginExports{});
}

Plugin* HostCore::add(const TindralPluginExports& exports) {
    const TindralPluginInfo info =
        exports.plugin_get_info != nullptr ? exports.plugin_get_info() : TindralPluginInfo{};
    const std::string id = sdk::or_empty(info.id);
    if (info.api_version != TINDRAL_API_VERSION || id.empty()) {
        report(Level::Error,
               sdk::format("Cannot load plugin '%s': it has interface version %d, the host %d",
                           id.c_str(), info.api_version, TINDRAL_API_VERSION));
        return nullptr;
    }
    return &plugins_.emplace_back(Plugin{{&api}, this, id, exports});
}

bool HostCore::start(Plugin& plugin) {
    if (plugin.running) {
        return true;
    }
    if (const auto init = plugin.exports.plugin_init;
        init != nullptr && init(&plugin) != TINDRAL_PLUGIN_OK) {
        // Init may have registered actions, windows or sounds before it failed.
        remove_owned_by(&plugin);
        report(Level::Error, "Plugin '" + plugin.id + "' failed to start");
        return false;
    }
    // Must come before restore_panels, because create_pane refuses a plugin that is not running.
    plugin.running = true;
    restore_panels(plugin);
    return true;
}

void HostCore::stop(Plugin& plugin) {
    if (!plugin.running) {
        return;
    }
    // The order matters: panels are saved while the plugin can still describe them, shutdown runs
    // while its windows and sounds still exist, and only then are these removed. The flush comes
    // last so that the saved panels are written out.
    save_panels(plugin);
    if (plugin.exports.plugin_shutdown != nullptr) {
        plugin.exports.plugin_shutdown(&plugin);
    }
    plugin.running = false;
    remove_owned_by(&plugin);
    settings.flush();
}

void HostCore::stop_all() {
    // Goes backwards, so the plugin added last stops first.
    std::for_each(plugins_.rbegin(), plugins_.rend(), [&](Plugin& plugin) { stop(plugin); });
}

bool HostCore::create_pane(Plugin& plugin) {
    const auto create = plugin.exports.plugin_on_create_pane;
    return plugin.running && create != nullptr && create(&plugin) == TINDRAL_PLUGIN_OK;
}

void HostCore::frame(double dt) {
    input.announce_focus();
    if (services.effects) {
        // Taking the list empties it, so each switch-off is reported and raised as an event once.
        for (const SwitchedOff& off : services.effects->take_switched_off()) {
            report(Level::Warn,
                   sdk::format("Effect '%s' was switched off: it took %.0f ms to draw a frame",
                               off.name.c_str(), off.seconds * 1000));
            events.raise(TINDRAL_EVENT_EFFECT_SWITCHED_OFF, std::to_string(off.effect));
        }
    }
    for (Plugin& plugin : plugins_) {
        if (plugin.running && plugin.exports.plugin_on_frame != nullptr) {
            plugin.exports.plugin_on_frame(&plugin, dt);
        }
    }
    for (const std::string& fault : mixer.dsp().take_faults()) {
        report(Level::Warn, fault);
    }
    ++frame_count_;
    seconds_since_flush_ += dt;
    if (seconds_since_flush_ >= kFlushSeconds) {
        // Starts from zero and drops the excess: two frames of 0.7 s make 1.4 s, flush once, and
        // the next second is counted afresh.
        seconds_since_flush_ = 0;
        settings.flush();
    }
}

void HostCore::report(Level level, const std::string& message) {
    log.add({level, "host", message});
    notices.add({level, "Tindral", message, kReportShownFor});
}

// The position in this list is what ties a saved state to a panel, so saving and restoring both go
// through here.
std::vector<int> HostCore::panels_of(const Plugin& plugin) const {
    std::vector<int> panels;
    for (const auto& [id, window] : widgets.windows()) {
        if (window.owner == &plugin && window.is_panel()) {
            panels.push_back(id);
        }
    }
    return panels;
}

void HostCore::restore_panels(Plugin& plugin) {
    const std::optional<SavedPanels> saved = settings.load_panels(plugin.id);
    // No saved list at all marks a first start; a saved list that is empty does not.
    plugin.first_start = !saved;

    SavedPanels states = saved.value_or(SavedPanels{});
    if (states.size() > kMostRestoredPanels) {
        report(Level::Warn, sdk::format("%s had %zu panels saved; the first %zu are opened again",
                                        plugin.id.c_str(), states.size(), kMostRestoredPanels));
        states.resize(kMostRestoredPanels);
    }
    // Panels that the plugin opened by itself while starting stand for the first saved ones.
    std::size_t index = 0;
    // With three saved and one opened by the plugin itself, the first state goes to that panel and
    // two more are created.
    for (const std::optional<std::string>& state : states) {
        if (panels_of(plugin).size() <= index) {
            create_pane(plugin);
        }
        // Listed again because the call above may have opened a panel or not. If there is still
        // none for this index, the rest are given up.
        const std::vector<int> panels = panels_of(plugin);
        if (panels.size() <= index) {
            return;
        }
        // A panel saved without a state is still opened, just not restored.
        if (const auto restore = plugin.exports.plugin_restore_pane_state; restore && state) {
            restore(&plugin, pane_of(panels[index]), state->c_str());
        }
        ++index;
    }
}

void HostCore::save_panels(Plugin& plugin) {
    const auto save = plugin.exports.plugin_save_pane_state;
    SavedPanels saved;
    for (const int panel : panels_of(plugin)) {
        // A panel without a state is saved as an empty entry, so that the number of panels is
        // kept. The plugin's text is copied at once.
        const char* state = save != nullptr ? save(&plugin, pane_of(panel)) : nullptr;
        saved.push_back(state != nullptr ? std::optional<std::string>(state) : std::nullopt);
    }
    settings.save_panels(plugin.id, saved);
}

void HostCore::remove_owned_by(Owner owner) {
    actions.remove_owned_by(owner);
    events.remove_owned_by(owner);
    widgets.remove_owned_by(owner);
    mixer.remove_owned_by(owner);
    // The effects service is optional, unlike the members above.
    if (services.effects) {
        services.effects->remove_owned_by(owner);
    }
}

}  // namespace tindral::host
