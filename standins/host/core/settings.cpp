#include "host/core/settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/files.hpp"
#include "base/json.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFile = "config.json";
constexpr const char* kPanelsFile = "panels.json";

/// Far more than any plugin keeps; a larger file is not read into memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

/// The name that replace_file gives the file that it is writing.
bool is_draft_of(const std::string& name, const char* file) {
    const std::string prefix = std::string(file) + ".";
    return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

/// `ours` with the keys that this process changed since `known`, applied to what the file holds
/// now. Nothing when one of them is not an object, and the text is then written as it is.
std::optional<std::string> merged(const std::string& ours, const std::string& known,
                                  const std::string& now) {
    const std::optional<Json> mine = parse_json(ours);
    const std::optional<Json> before = parse_json(known);
    std::optional<Json> result = parse_json(now);
    if (!mine || !before || !result || !mine->is_object() || !before->is_object() ||
        !result->is_object()) {
        return std::nullopt;
    }
    for (const auto& [key, value] : mine->items()) {
        if (const Json* old = find_member(*before, key); old == nullptr || *old != value) {
            (*result)[key] = value;
        }
    }
    for (const auto& [key, value] : before->items()) {
        if (find_member(*mine, key) == nullptr) {
            result->erase(key);
        }
    }
    return dump_json(*result);
}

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
    bool failed = false;
    for (auto& [plugin, config] : configs_) {
        if (config.changed) {
            config.changed = !write_config(plugin, config);
            failed |= config.changed;
        }
    }
    for (auto panels = pending_panels_.begin(); panels != pending_panels_.end();) {
        const bool written = write(panels->first, kPanelsFile, panels->second);
        failed |= !written;
        panels = written ? pending_panels_.erase(panels) : std::next(panels);
    }
    failing_ = failed;
}

bool Settings::pending() const {
    return !pending_panels_.empty() ||
           std::ranges::any_of(configs_, [](const auto& entry) { return entry.second.changed; });
}

std::optional<SavedPanels> Settings::load_panels(const std::string& plugin) {
    sweep(plugin);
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
    pending_panels_[plugin] = dump_json({{"panels", list}});
    flush();
}

Settings::Config& Settings::loaded_config(const std::string& plugin) {
    const auto [entry, is_new] = configs_.try_emplace(plugin);
    if (is_new) {
        sweep(plugin);
        entry->second.json = entry->second.known = read_object(plugin, kConfigFile);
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
    std::optional<std::string> text = read_file(*path, kMaxFileBytes + 1);
    if (text && text->size() > kMaxFileBytes) {
        set_aside(*path, "is larger than 1 MiB");
        return std::nullopt;
    }
    if (const std::optional<Json> document = parse_json(text.value_or(""));
        !document || !document->is_object()) {
        set_aside(*path);
        return std::nullopt;
    }
    return text;
}

void Settings::set_aside(const fs::path& path, const char* why) {
    std::string kept = path.string() + ".damaged";
    for (int copy = 2; present(kept); ++copy) {
        kept = path.string() + ".damaged-" + std::to_string(copy);
    }
    std::error_code error;
    fs::rename(path, kept, error);
    report_(path.string() + " " + why + " and " +
            (error ? "cannot be set aside: " + error.message() : "was set aside as " + kept));
}

void Settings::sweep(const std::string& plugin) {
    const std::optional<fs::path> some_file = file(plugin, kConfigFile);
    if (!some_file || std::exchange(swept_[plugin], true)) {
        return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(some_file->parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (is_draft_of(name, kConfigFile) || is_draft_of(name, kPanelsFile)) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

bool Settings::write_config(const std::string& plugin, Config& config) {
    const std::optional<fs::path> path = file(plugin, kConfigFile);
    std::string text = *config.json;
    // Another host may have written since; what it changed stays.
    if (path && present(*path)) {
        const std::optional<std::string> now = read_file(*path, kMaxFileBytes + 1);
        if (now && now->size() <= kMaxFileBytes && now != config.known) {
            text = merged(*config.json, config.known.value_or("{}"), *now).value_or(text);
        }
    }
    if (!write(plugin, kConfigFile, text)) {
        return false;
    }
    config.known = config.json;
    return true;
}

bool Settings::write(const std::string& plugin, const char* name, const std::string& text) {
    const std::optional<fs::path> path = file(plugin, name);
    if (!path || replace_file(*path, text)) {
        return true;
    }
    const std::string reason = std::strerror(errno);
    if (!failing_) {
        report_("Cannot write " + path->string() + ": " + reason + ". It will be tried again.");
    }
    failing_ = true;
    return false;
}

}  // namespace tindral::host
