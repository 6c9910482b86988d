#pragma once

#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "host/core/actions.hpp"
#include "host/core/desktop.hpp"
#include "host/core/journal.hpp"
#include "host/core/mixer.hpp"
#include "host/core/pane_effects.hpp"
#include "host/core/settings.hpp"
#include "host/core/user_input.hpp"
#include "host/core/vault.hpp"
#include "host/core/widget_tree.hpp"

namespace tindral::host {

class HostCore;

/// The host's record of one plugin. The plugin sees it as its TindralHost.
struct Plugin : TindralHost {
    HostCore* core = nullptr;
    std::string id;
    TindralPluginExports exports{};
    bool running = false;
    bool first_start = false;  ///< no earlier run had left panels to bring back
};

/// What the core cannot do without a window or a desktop session.
struct Services {
    std::shared_ptr<Vault> vault = std::make_shared<MemoryVault>();
    std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
    std::shared_ptr<PaneEffects> effects{};  ///< without it the table has no `fx_` operations
};

/// The host without its window and its sound device: it runs plugins and keeps, as plain data, all
/// that they ask for. The window, the script mode and the tests drive this same object.
class HostCore {
public:
    /// Keeps its files in `$HOME/.config/tindral`.
    explicit HostCore(Services given = {});
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;
    /// Stops the plugins, the last one first.
    ~HostCore();

    /// Loads a plugin without starting it. When it cannot be used, says why and returns null.
    Plugin* load(const std::filesystem::path& library);
    Plugin* add(const TindralPluginExports& exports);

    /// Starts the plugin and brings back the panels that it had open.
    bool start(Plugin& plugin);
    /// Saves the plugin's panels, shuts it down and removes whatever it left behind.
    void stop(Plugin& plugin);
    void stop_all();
    /// Asks the plugin for one more panel.
    bool create_pane(Plugin& plugin);

    /// One frame of every running plugin.
    void frame(double dt);
    std::uint64_t frame_count() const { return frame_count_; }

    const std::list<Plugin>& plugins() const { return plugins_; }

    /// Tells the user of the host's own trouble, in the log and as a notice.
    void report(Level level, const std::string& message);

    /// The table that the plugins call through.
    TindralHostApi api{};
    Services services;
    Journal log{/*echo=*/true, /*keep_debug=*/std::getenv("TINDRAL_LOG_DEBUG") != nullptr};
    Journal notices{/*echo=*/false, /*keep_debug=*/false, Journal::Use::Notices};
    Settings settings;
    Actions actions;
    Events events;
    Mixer mixer;
    WidgetTree widgets;
    UserInput input{widgets, actions,
                    [this](const std::string& problem) { report(Level::Warn, problem); }};

private:
    std::vector<int> panels_of(const Plugin& plugin) const;
    void restore_panels(Plugin& plugin);
    void save_panels(Plugin& plugin);
    void remove_owned_by(Owner owner);

    std::list<Plugin> plugins_;
    std::uint64_t frame_count_ = 0;
    double seconds_since_flush_ = 0;
};

/// Every panel has a pane of its own, numbered behind the content pane.
constexpr int pane_of(int panel) {
    return kContentPane + panel;
}

}  // namespace tindral::host
