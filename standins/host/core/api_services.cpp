/*
 * Fills in the entries for actions, events, logging, notices, settings, the vault, the clipboard,
 * web addresses and files. Most of them turn null strings into empty ones and forward to a part of
 * the caller's core, while the file entries ignore the host and go straight to the file system.
 * The vault entries that return a status also leave their error text in a variable of the thread,
 * where vault_last_error finds it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/files.hpp"
#include "host/core/api.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;

constexpr int kLongestNoticeInSeconds = 99;

// One text for each thread, so that calls on different threads do not overwrite each other's
// error. The pointer from vault_last_error holds only until the next vault operation on the same
// thread replaces the text.
thread_local std::string t_vault_error;

void add_action_operations(TindralHostApi& api) {
    api.register_action = [](TindralHost* host, const char* id, const char* label,
                             TindralActionFn callback, void* user) {
        if (id == nullptr || callback == nullptr) {
            return 0;
        }
        // The lambda keeps copies of the callback, host and user pointers, so what they point to
        // must live as long as the action is registered.
        core(host).actions.add({host, id, or_empty(label), [=] { callback(host, user); }});
        return 1;
    };
    api.bind_action_shortcut = [](TindralHost* host, const char* keys, const char* id) -> int {
        return core(host).actions.bind(or_empty(id), or_empty(keys));
    };
    api.subscribe_event = [](TindralHost* host, const char* event, TindralEventFn callback,
                             void* user) {
        // Events::raise calls the callback without a check, so a null one must not get into the
        // list.
        if (callback != nullptr) {
            core(host).events.subscribe({host, or_empty(event), callback, user});
        }
    };
    api.unsubscribe_event = [](TindralHost* host, const char* event, void* user) {
        core(host).events.unsubscribe(host, or_empty(event), user);
    };
}

// The level is a template parameter because a table entry is a plain function pointer and cannot
// carry it as data.
template <Level Severity>
void log_line(TindralHost* host, const char* source, const char* message) {
    core(host).log.add({Severity, or_empty(source), or_empty(message)});
}

void notify(TindralHost* host, const char* title, const char* message, const char* level,
            int duration, int /*reserved*/) {
    Entry notice{Level::Info, or_empty(title), or_empty(message)};
    // Only the names of these two levels are looked for, so any other text leaves the notice at
    // Info.
    for (const Level known : {Level::Warn, Level::Error}) {
        if (std::string_view(or_empty(level)) == level_name(known)) {
            notice.level = known;
        }
    }
    // The duration has two units: up to 99 it counts as seconds, above that as milliseconds. So 5
    // is shown for 5 s and 3000 for 3 s, but 100 for only 0.1 s.
    notice.shown_for = duration <= kLongestNoticeInSeconds ? std::chrono::seconds(duration)
                                                           : std::chrono::milliseconds(duration);
    core(host).notices.add(std::move(notice));
}

int config_set(TindralHost* host, const char* json, int when) {
    // The settings are stored under the caller's own id, and a refused text returns 0 before
    // anything is flushed.
    if (json == nullptr || !core(host).settings.set_config(caller(host).id, json)) {
        return 0;
    }
    if (when == TINDRAL_CONFIG_WRITE_NOW) {
        core(host).settings.flush();
    }
    return 1;
}

int vault_status(VaultResult result) {
    // A success replaces the text as well, so vault_last_error speaks of the latest operation and
    // not of an older failure.
    t_vault_error = std::move(result.error);
    return result.status;
}

int vault_load(TindralHost* host, const char* ns, const char* key, char** value) {
    std::string secret;
    const int status =
        vault_status(core(host).services.vault->load({or_empty(ns), or_empty(key)}, secret));
    // The caller owns this copy and gives it back through vault_free. With any other status the
    // caller gets null, and vault_has passes a null value to receive the status alone.
    if (value != nullptr) {
        *value = status == TINDRAL_VAULT_OK ? ::strdup(secret.c_str()) : nullptr;
    }
    // Clears the local secret before its memory is released, so the copy for the caller has to be
    // made first.
    wipe(secret);
    return status;
}

void add_vault_operations(TindralHostApi& api) {
    api.vault_load = vault_load;
    api.vault_has = [](TindralHost* host, const char* ns, const char* key) {
        // Loads the secret and wipes it again just to learn the status, so the result is a vault
        // status as from vault_load and not a plain yes or no.
        return vault_load(host, ns, key, nullptr);
    };
    api.vault_store = [](TindralHost* host, const char* ns, const char* key, const char* value) {
        return vault_status(
            core(host).services.vault->store({or_empty(ns), or_empty(key)}, or_empty(value)));
    };
    api.vault_delete = [](TindralHost* host, const char* ns, const char* key) {
        return vault_status(core(host).services.vault->erase({or_empty(ns), or_empty(key)}));
    };
    api.vault_free = [](TindralHost*, char* value) {
        // The wipe must come before free. explicit_bzero is used because a compiler may drop an
        // ordinary memset on memory that is about to be freed.
        if (value != nullptr) {
            ::explicit_bzero(value, std::strlen(value));
            std::free(value);
        }
    };
    api.vault_is_persistent = [](TindralHost* host) {
        return core(host).services.vault->persistent() ? 1 : 0;
    };
    api.vault_last_error = [](TindralHost*) {
        return t_vault_error.empty() ? nullptr : t_vault_error.c_str();
    };
}

void open_url(TindralHost* host, const char* text) {
    const std::string url = or_empty(text);
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        core(host).report(Level::Warn, "Not a web address: " + url);
        return;
    }
    core(host).log.add({Level::Info, "host", "Opening " + url});
    if (!core(host).services.desktop->open_url(url)) {
        core(host).report(Level::Warn, "Cannot start a browser for " + url);
    }
}

bool is_folder(const fs::path& path) {
    std::error_code ignored;
    // The overload with an error code does not throw on a missing or unreadable path; it yields
    // false.
    return fs::is_directory(path, ignored);
}

int fs_list_dir(TindralHost* /*host*/, const char* path, TindralDirEntry* entries, int capacity) {
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::directory_iterator entry(or_empty(path), error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        found.push_back(entry->path());
    }
    // An error in the middle of the listing also ends the loop, and the entries found so far are
    // then given up for -1.
    if (error) {
        return -1;
    }
    // Directory order is unspecified, so sorting comes before the cut: for c, a, b and a capacity
    // of 2 the caller gets a and b. The result counts the entries written, not those in the
    // folder.
    std::ranges::sort(found);
    found.resize(std::min(found.size(), span_of(entries, capacity).size()));
    std::ranges::transform(found, entries, [](const fs::path& file) {
        TindralDirEntry entry{.is_dir = is_folder(file)};
        // copy adds no terminating null. Leaving the last byte of the zeroed name alone keeps a
        // cut name terminated.
        file.filename().string().copy(entry.name, sizeof entry.name - 1);
        return entry;
    });
    return static_cast<int>(found.size());
}

int fs_stat(TindralHost* /*host*/, const char* path, TindralFileStat* out) {
    struct stat status {};
    if (::stat(or_empty(path), &status) != 0) {
        return -1;
    }
    // Joins both parts into nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    put(out,
        {static_cast<std::uint64_t>(status.st_size), modified.count(), S_ISDIR(status.st_mode)});
    return 0;
}

int fs_read_file(TindralHost* /*host*/, const char* path, char* buffer, int size) {
    // The limit given to read_file is what bounds the copy below, which is as long as the content
    // and adds no terminating null.
    const std::optional<std::string> content = read_file(path, span_of(buffer, size).size());
    return content ? static_cast<int>(content->copy(buffer, content->size())) : -1;
}

}  // namespace

void add_service_operations(TindralHostApi& api) {
    add_action_operations(api);
    add_vault_operations(api);

    api.host_log_info = log_line<Level::Info>;
    api.host_log_warn = log_line<Level::Warn>;
    api.host_log_error = log_line<Level::Error>;
    api.host_log_debug = log_line<Level::Debug>;
    api.notify = notify;

    api.config_get = [](TindralHost* host, const char* plugin_id) {
        return core(host).settings.config(or_empty(plugin_id));
    };
    api.config_set = config_set;

    api.clipboard_get_text = [](TindralHost* host) {
        return core(host).services.desktop->clipboard();
    };
    api.clipboard_set_text = [](TindralHost* host, const char* text) {
        core(host).services.desktop->set_clipboard(or_empty(text));
    };
    api.open_url = open_url;

    api.fs_is_dir = [](TindralHost*, const char* path) -> int { return is_folder(or_empty(path)); };
    api.fs_list_dir = fs_list_dir;
    api.fs_stat = fs_stat;
    api.fs_read_file = fs_read_file;
}

}  // namespace tindral::host
