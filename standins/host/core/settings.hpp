#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tindral::host {

/// One entry for each open panel of a plugin: its pane state, if it gave one.
using SavedPanels = std::vector<std::optional<std::string>>;

/// What the host keeps for each plugin between runs, in `plugins/ID/config.json` and `panels.json`
/// below a folder. A file that cannot be used, or that is larger than any that this host writes,
/// is renamed and reported, never overwritten.
///
/// A panel whose state would make `panels.json` larger than that is kept without its state. Only
/// the newest few copies of a file set aside are kept.
///
/// A write that fails stays pending and is tried again with the next `flush`; the reporter hears
/// of it once until writing works again. A configuration is written as the keys that this process
/// changed, applied to what the file holds at that moment, so that two hosts on one folder do not
/// undo each other's changes.
class Settings {
public:
    using Reporter = std::function<void(const std::string& problem)>;

    /// Without a folder nothing outlives this object.
    Settings(std::optional<std::filesystem::path> folder, Reporter report)
        : folder_(std::move(folder)), report_(std::move(report)) {}

    /// Null when none is stored. Valid until the plugin's next `set_config`.
    const char* config(const std::string& plugin);
    /// Refuses, keeping what was there, and reports a text that could not be read back: one that
    /// is not a JSON object or is larger than 1 MiB.
    bool set_config(const std::string& plugin, std::string json);
    /// Writes the configurations and panels that have changed, or whose write failed before.
    void flush();
    /// Whether something is waiting to be written.
    bool pending() const;

    /// Nothing when the plugin has never run.
    std::optional<SavedPanels> load_panels(const std::string& plugin);
    void save_panels(const std::string& plugin, const SavedPanels& panels);

private:
    struct Config {
        std::optional<std::string> json;
        /// `json` when it was read or last written; the keys that differ from it are this
        /// process's changes since.
        std::optional<std::string> known;
        /// The first `json` that this process set while `known` was empty.
        std::optional<std::string> first_set;
        bool changed = false;
    };

    Config& loaded_config(const std::string& plugin);
    std::optional<std::filesystem::path> file(const std::string& plugin, const char* name) const;
    std::optional<std::string> read_object(const std::string& plugin, const char* name);
    void set_aside(const std::filesystem::path& path, const char* why = "is damaged");
    /// Removes the drafts that hosts no longer running left in the plugin's folder, once for each
    /// plugin.
    void sweep(const std::string& plugin);
    bool write_config(const std::string& plugin, Config& config);
    bool write(const std::string& plugin, const char* name, const std::string& text);

    std::optional<std::filesystem::path> folder_;
    Reporter report_;
    std::map<std::string, Config> configs_;
    std::map<std::string, std::string> pending_panels_;
    std::map<std::string, bool> swept_;
    bool failing_ = false;
};

}  // namespace tindral::host
