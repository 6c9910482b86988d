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
/// below a folder. A file that cannot be used is renamed and reported, never overwritten.
class Settings {
public:
    using Reporter = std::function<void(const std::string& problem)>;

    /// Without a folder nothing outlives this object.
    Settings(std::optional<std::filesystem::path> folder, Reporter report)
        : folder_(std::move(folder)), report_(std::move(report)) {}

    /// Null when none is stored. Valid until the plugin's next `set_config`.
    const char* config(const std::string& plugin);
    void set_config(const std::string& plugin, std::string json);
    /// Writes the configurations that have changed.
    void flush();

    /// Nothing when the plugin has never run.
    std::optional<SavedPanels> load_panels(const std::string& plugin);
    void save_panels(const std::string& plugin, const SavedPanels& panels);

private:
    struct Config {
        std::optional<std::string> json;
        bool changed = false;
    };

    Config& loaded_config(const std::string& plugin);
    std::optional<std::filesystem::path> file(const std::string& plugin, const char* name) const;
    std::optional<std::string> read_object(const std::string& plugin, const char* name);
    void set_aside(const std::filesystem::path& path);
    void write(const std::string& plugin, const char* name, const std::string& text);

    std::optional<std::filesystem::path> folder_;
    Reporter report_;
    std::map<std::string, Config> configs_;
};

}  // namespace tindral::host
