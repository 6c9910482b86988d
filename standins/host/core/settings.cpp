#include "host/core/settings.hpp"

#include <utility>

#include "base/files.hpp"
#include "base/json.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFile = "config.json";
constexpr const char* kPanelsFile = "panels.json";

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

}  // namespace

const char* Settings::config(const std::string& plugin) {
    const Config& config = loaded_config(plugin);
    return config.json ? config.json->c_str() : nullptr;
}

void Settings::set_config(const std::string& plugin, std::string json) {
    // Loading first sets a damaged file aside before the write could replace it.
    Config& config = loaded_config(plugin);
    config.changed |= config.json != json;
    config.json = std::move(json);
}

void Settings::flush() {
    for (auto& [plugin, config] : configs_) {
        if (std::exchange(config.changed, false)) {
            write(plugin, kConfigFile, *config.json);
        }
    }
}

std::optional<SavedPanels> Settings::load_panels(const std::string& plugin) {
    const std::optional<Json> document = parse_json(read_object(plugin, kPanelsFile).value_or(""));
    if (!document) {
        return std::nullopt;
    }
    const Json* list = find_member(*document, "panels");
    if (list == nullptr || !list->is_array()) {
        set_aside(*file(plugin, kPanelsFile));
        return std::nullopt;
    }
    SavedPanels panels;
    for (const Json& panel : *list) {
        panels.push_back(member<std::string>(panel, "state"));
    }
    return panels;
}

void Settings::save_panels(const std::string& plugin, const SavedPanels& panels) {
    Json list = Json::array();
    for (const std::optional<std::string>& state : panels) {
        list.push_back(state ? Json{{"state", *state}} : Json::object());
    }
    write(plugin, kPanelsFile, dump_json({{"panels", list}}));
}

Settings::Config& Settings::loaded_config(const std::string& plugin) {
    const auto [entry, is_new] = configs_.try_emplace(plugin);
    if (is_new) {
        entry->second.json = read_object(plugin, kConfigFile);
    }
    return entry->second;
}

std::optional<fs::path> Settings::file(const std::string& plugin, const char* name) const {
    const bool plain_name =
        !plugin.empty() && !plugin.starts_with('.') && plugin.find('/') == std::string::npos;
    return folder_ && plain_name ? std::optional(*folder_ / "plugins" / plugin / name)
                                 : std::nullopt;
}

std::optional<std::string> Settings::read_object(const std::string& plugin, const char* name) {
    const std::optional<fs::path> path = file(plugin, name);
    if (!path || !present(*path)) {
        return std::nullopt;
    }
    std::optional<std::string> text = read_file(*path);
    if (const std::optional<Json> document = parse_json(text.value_or(""));
        !document || !document->is_object()) {
        set_aside(*path);
        return std::nullopt;
    }
    return text;
}

void Settings::set_aside(const fs::path& path) {
    std::string kept = path.string() + ".damaged";
    for (int copy = 2; present(kept); ++copy) {
        kept = path.string() + ".damaged-" + std::to_string(copy);
    }
    std::error_code error;
    fs::rename(path, kept, error);
    report_(path.string() + " is damaged and " +
            (error ? "cannot be set aside: " + error.message() : "was set aside as " + kept));
}

void Settings::write(const std::string& plugin, const char* name, const std::string& text) {
    const std::optional<fs::path> path = file(plugin, name);
    if (path && !replace_file(*path, text)) {
        report_("Cannot write " + path->string());
    }
}

}  // namespace tindral::host
