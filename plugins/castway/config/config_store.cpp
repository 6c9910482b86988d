#include "castway/config/config_store.hpp"

#include <algorithm>
#include <cmath>

#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

namespace json = sdk::json;

constexpr const char* kDefaultQuality = "default_quality";
constexpr const char* kUseBrowserCookies = "use_browser_cookies";
constexpr const char* kBrowserCookieSource = "browser_cookie_source";
constexpr const char* kEnableSearch = "enable_search";
constexpr const char* kMasterVolume = "master_volume";
constexpr const char* kSidebarOpen = "sidebar_open";
constexpr const char* kBrowseProvider = "browse_provider";
constexpr const char* kYtDlpPath = "yt_dlp_path";

template <class T>
void add_unless_default(json::Builder& members, const char* key, const T& value,
                        const T& usual = {}) {
    if (value != usual) {
        members.add(key, value);
    }
}

/// A stored member as it is written, escapes and digits and all, so that a rewrite cannot change
/// what it says; `value` is what it reads as.
template <class T>
void keep(json::Builder& members, const char* stored, const char* key, const T& value) {
    const std::string_view written = json::get_written(stored, key);
    if (written.empty()) {
        members.add(key, value);
    } else {
        members.add_raw(key, written);
    }
}

template <class T>
void keep_unless_default(json::Builder& members, const char* stored, const char* key,
                         const T& value, const T& usual = {}) {
    if (value != usual) {
        keep(members, stored, key, value);
    }
}

}  // namespace

Config ConfigStore::load() const {
    const char* text = stored_text();
    const Config defaults;
    return {.default_quality = json::get_string(text, kDefaultQuality, ""),
            .use_browser_cookies =
                json::get_bool(text, kUseBrowserCookies, defaults.use_browser_cookies),
            .browser_cookie_source = json::get_string(text, kBrowserCookieSource, ""),
            .enable_search = json::get_bool(text, kEnableSearch, defaults.enable_search),
            .master_volume = json::get_number(text, kMasterVolume),
            .sidebar_open = json::get_bool(text, kSidebarOpen, defaults.sidebar_open),
            .browse_provider = json::get_string(text, kBrowseProvider, ""),
            .yt_dlp_path = json::get_string(text, kYtDlpPath, "")};
}

void ConfigStore::migrate_legacy_credentials() {
    const std::string text = sdk::or_empty(stored_text());
    int attempted = 0;
    int failed = 0;
    for (const secrets::Credential credential : secrets::kCredentials) {
        const std::string value = json::get_string(text.c_str(), vault_key(credential), "");
        if (!value.empty()) {
            ++attempted;
            failed += migrate(credential, value) ? 0 : 1;
        }
    }
    if (failed > 0) {
        host_.log_warn(sdk::format("Skipping config scrub: %d/%d legacy secrets failed to migrate",
                                   failed, attempted));
    } else if (attempted > 0) {
        host_.config_set(secrets::remove_json_keys(text.c_str(), secrets::kVaultKeys),
                         TINDRAL_CONFIG_WRITE_NOW);
        host_.log_info(sdk::format("Scrubbed %d legacy plaintext secrets from config", attempted));
    }
}

bool ConfigStore::migrate(secrets::Credential credential, const std::string& value) {
    const std::string key = vault_key(credential);
    const int status = secrets::store(host_, credential, value);
    if (status != TINDRAL_VAULT_OK) {
        const std::string reason =
            status == TINDRAL_VAULT_ERROR ? secrets::last_error(host_) : "unexpected status";
        host_.log_warn("Failed to migrate " + key + ": " + reason + ". Plaintext retained.");
        return false;
    }
    host_.log_info("Migrated legacy config secret: " + key + " -> vault");
    migrated_keys_.push_back(key);
    return true;
}

void ConfigStore::persist_master_volume(float volume) const {
    Config kept = load();
    kept.master_volume.reset();
    json::Builder members = copy_existing_config(kept);
    members.add(kMasterVolume, volume);
    write(members);
}

void ConfigStore::persist_ui_state(bool sidebar_open, const std::string& browse_provider) const {
    Config kept = load();
    kept.sidebar_open = Config().sidebar_open;
    if (!browse_provider.empty()) {
        kept.browse_provider.clear();
    }
    json::Builder members = copy_existing_config(kept);
    members.add(kSidebarOpen, sidebar_open);
    add_unless_default(members, kBrowseProvider, browse_provider);
    write(members);
}

json::Builder ConfigStore::copy_existing_config(const Config& kept) const {
    const char* stored = stored_text();
    const Config defaults;
    json::Builder members;
    keep_unless_default(members, stored, kDefaultQuality, kept.default_quality);
    keep_unless_default(members, stored, kUseBrowserCookies, kept.use_browser_cookies,
                        defaults.use_browser_cookies);
    keep_unless_default(members, stored, kBrowserCookieSource, kept.browser_cookie_source);
    keep_unless_default(members, stored, kEnableSearch, kept.enable_search, defaults.enable_search);
    if (const float volume = kept.master_volume.value_or(-1);
        volume >= 0 && std::isfinite(volume)) {
        keep(members, stored, kMasterVolume, static_cast<double>(volume));
    }
    keep_unless_default(members, stored, kSidebarOpen, kept.sidebar_open, defaults.sidebar_open);
    keep_unless_default(members, stored, kBrowseProvider, kept.browse_provider);
    keep_unless_default(members, stored, kYtDlpPath, kept.yt_dlp_path);
    for (const char* key : secrets::kVaultKeys) {
        if (std::ranges::count(migrated_keys_, key) == 0) {
            keep_unless_default(members, stored, key, json::get_string(stored, key, ""));
        }
    }
    return members;
}

void ConfigStore::write(const json::Builder& members) const {
    // Without the stored text a rewrite would lose every other setting.
    if (host_.has(&TindralHostApi::config_get)) {
        host_.config_set(members.document(), TINDRAL_CONFIG_WRITE_SOON);
    }
}

}  // namespace tindral::plugin::castway
