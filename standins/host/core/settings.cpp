/*
 * Keeps each plugin's configuration and panel states as JSON files in a folder of its own, with
 * copies in memory. A configuration is read on first use and changed in memory; a flush writes it,
 * together with the panel lists that are waiting. A file that cannot be used is renamed rather
 * than overwritten, and a configuration that another process has written meanwhile is merged.
 * Without a folder or a usable plugin name nothing is read, and writes count as done.
 */
#include "host/core/settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/files.hpp"
#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFile = "config.json";
constexpr const char* kPanelsFile = "panels.json";

/// The largest file that is read back, and so the largest that is written.
constexpr std::size_t kMaxFileBytes = 1 << 20;

/// How many copies of a file that could not be used are kept; older ones are removed.
constexpr std::size_t kKeptCopies = 3;

/// Why the reader would refuse the text, or nothing.
std::optional<std::string> unreadable(const std::string& text) {
    // Checked first, so that an oversized text is not parsed at all.
    if (text.size() > kMaxFileBytes) {
        return sdk::format("its %zu bytes are more than the %zu that the host keeps", text.size(),
                           kMaxFileBytes);
    }
    if (const std::optional<Json> document = parse_json(text);
        !document || !document->is_object()) {
        return std::string("it is not a JSON object");
    }
    return std::nullopt;
}

/// 1 for `NAME.damaged`, N for `NAME.damaged-N`, 0 for any other name.
int copy_number(const std::string& name, const std::string& kept) {
    if (name == kept) {
        return 1;
    }
    if (!name.starts_with(kept + "-")) {
        return 0;
    }
    const std::string digits = name.substr(kept.size() + 1);
    // Eight digits at most keep the number within the range of `int`.
    const bool plain = !digits.empty() && digits.size() < 9 &&
                       std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    return plain ? std::stoi(digits) : 0;
}

/// `ours` with the keys that this process changed since `known`, applied to what the file holds
/// now. Nothing when one of them is not an object, and the text is then written as it is.
std::optional<std::string> merged(const std::string& ours, const std::string& known,
                                  const std::string& now) {
    // With `known` {"a":1,"b":2}, `ours` {"a":5} and `now` {"a":1,"b":2,"c":3} the result is
    // {"a":5,"c":3}. Only top-level keys are compared, so a nested object is replaced as a whole.
    // When both sides changed a key, ours wins.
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

// The pointer leads into the stored string, so it must not be used after the next `set_config` for
// this plugin. It is null when there is no document.
const char* Settings::config(const std::string& plugin) {
    const Config& config = loaded_config(plugin);
    return config.json ? config.json->c_str() : nullptr;
}

bool Settings::set_config(const std::string& plugin, std::string json) {
    if (const std::optional<std::string> why = unreadable(json)) {
        report_("The settings of " + plugin + " were not kept: " + *why + ".");
        return false;
    }
    // Loading first sets a damaged file aside before the write could replace it.
    Config& config = loaded_config(plugin);
    // With nothing stored, the first document is remembered as the base for a later merge.
    if (!config.known && !config.first_set) {
        config.first_set = json;
    }
    // Compared before the move below. The `|=` keeps an earlier change that has not been written
    // yet.
    config.changed |= config.json != json;
    config.json = std::move(json);
    return true;
}

// Each item is tried on its own, and one that fails stays for the next flush. `failing_` gets its
// new value only at the end, so a lasting problem is reported once, and again only after a flush
// without failures.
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
        // The path exists here, because `read_object` returned a text from it.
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
    std::size_t size = dump_json({{"panels", Json::array()}}).size();
    std::size_t dropped = 0;
    for (const std::optional<std::string>& state : panels) {
        Json entry = state ? Json{{"state", *state}} : Json::object();
        std::size_t entry_size = dump_json(entry).size() + 1;
        if (size + entry_size > kMaxFileBytes) {
            // The panel stays without its state, so that the file can be read back.
            entry = Json::object();
            // Two bytes for `{}` and one for the comma. Later states that are small enough may
            // still be kept.
            entry_size = 3;
            dropped += state.has_value();
        }
        size += entry_size;
        list.push_back(std::move(entry));
    }
    if (dropped > 0) {
        report_(
            sdk::format("%zu panel state(s) of %s were not kept: together they are more "
                        "than the 1 MiB that the host keeps.",
                        dropped, plugin.c_str()));
    }
    // Replaces a list that is still waiting, so only the newest is written. The flush also writes
    // changed configurations of other plugins.
    pending_panels_[plugin] = dump_json({{"panels", list}});
    flush();
}

// The file is read once per plugin; later changes by another process do not show up in memory.
// `json` and `known` start out equal, and both are empty when nothing usable was stored.
Settings::Config& Settings::loaded_config(const std::string& plugin) {
    const auto [entry, is_new] = configs_.try_emplace(plugin);
    if (is_new) {
        sweep(plugin);
        entry->second.json = entry->second.known = read_object(plugin, kConfigFile);
    }
    return entry->second;
}

// The name becomes a folder, so "", "..", ".x" and "a/b" are refused; otherwise a plugin could
// reach outside its own folder.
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
    // One byte over the limit is enough to tell a file that is too large from one that just fits.
    std::optional<std::string> text = read_file(*path, kMaxFileBytes + 1);
    if (!text && (errno == EINVAL || errno == EISDIR)) {
        set_aside(*path, "is not a regular file");
        return std::nullopt;
    }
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
    // Numbered after the newest copy, so that the oldest ones are those to remove.
    const std::string base = path.filename().string() + ".damaged";
    std::map<int, fs::path> copies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        if (const int number = copy_number(entry.path().filename().string(), base); number > 0) {
            copies.emplace(number, entry.path());
        }
    }
    const int number = copies.empty() ? 1 : copies.rbegin()->first + 1;
    const fs::path kept =
        path.parent_path() / (number == 1 ? base : base + "-" + std::to_string(number));
    // Also resets `error`, so a failure to list the folder does not count as a failed rename.
    fs::rename(path, kept, error);
    report_(
        path.string() + " " + why + " and " +
        (error ? "cannot be set aside: " + error.message() : "was set aside as " + kept.string()));
    if (!error) {
        copies.emplace(number, kept);
    }
    // With copies 1, 2 and 3 present, the new one is number 4 and number 1 goes. `remove_all` is
    // needed because a directory may have been set aside.
    while (copies.size() > kKeptCopies) {
        std::error_code ignored;
        fs::remove_all(copies.begin()->second, ignored);
        copies.erase(copies.begin());
    }
}

void Settings::sweep(const std::string& plugin) {
    const std::optional<fs::path> some_file = file(plugin, kConfigFile);
    // The name is checked first, so only a usable plugin is marked as swept. A folder that does
    // not exist yet simply gives an empty loop.
    if (!some_file || std::exchange(swept_[plugin], true)) {
        return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(some_file->parent_path(), error)) {
        if (is_abandoned_draft(entry.path())) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

// `config.json` must hold a value; `flush` ensures it by calling this only for changed entries,
// which `set_config` has filled.
bool Settings::write_config(const std::string& plugin, Config& config) {
    const std::optional<fs::path> path = file(plugin, kConfigFile);
    std::string text = *config.json;
    // Another host may have written since; what it changed stays. When nothing was stored as this
    // process started, its first document holds the plugin's defaults, and only what differs from
    // them is its own change.
    if (path && present(*path)) {
        const std::optional<std::string> now = read_file(*path, kMaxFileBytes + 1);
        if (now && now->size() <= kMaxFileBytes && now != config.known) {
            // Say the first document was {"size":1}, the current one is {"size":1,"dark":true},
            // and the file now holds {"size":3}. Only "dark" is this process's change, so
            // {"size":3,"dark":true} is written.
            const std::string before = config.known.value_or(config.first_set.value_or("{}"));
            const std::optional<std::string> both = merged(*config.json, before, *now);
            // When no merge is possible or its result is too large, this process's own document
            // replaces the file.
            text = both && both->size() <= kMaxFileBytes ? *both : text;
        }
    }
    if (!write(plugin, kConfigFile, text)) {
        return false;
    }
    // Set to this process's document, not the merged text. Otherwise keys that only the other
    // process added would look deleted here, and the next merge would erase them.
    config.known = config.json;
    return true;
}

bool Settings::write(const std::string& plugin, const char* name, const std::string& text) {
    const std::optional<fs::path> path = file(plugin, name);
    if (!path || replace_file(*path, text)) {
        return true;
    }
    // Taken at once, because building the message could change `errno`.
    const std::string reason = std::strerror(errno);
    if (!failing_) {
        report_("Cannot write " + path->string() + ": " + reason + ". It will be tried again.");
    }
    failing_ = true;
    return false;
}

}  // namespace tindral::host
