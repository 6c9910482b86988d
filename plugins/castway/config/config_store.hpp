#pragma once

#include <optional>
#include <string>
#include <vector>

#include "castway/resolve/secrets.hpp"
#include "sdk/host.hpp"
#include "sdk/json.hpp"

namespace tindral::plugin::castway {

inline constexpr const char* kPluginId = "castway";

struct Config {
    std::string default_quality;
    bool use_browser_cookies = false;
    std::string browser_cookie_source;
    bool enable_search = true;
    std::optional<float> master_volume;
    bool sidebar_open = true;
    std::string browse_provider;  ///< a display name
    std::string yt_dlp_path;
};

/// The plugin's configuration, which the host keeps as one flat JSON object.
///
/// A rewrite keeps, as they are written, the settings that differ from their defaults and the
/// credentials that have yet to move to the vault. Every other member is lost.
class ConfigStore {
public:
    explicit ConfigStore(const sdk::Host& host) : host_(host) {}

    /// What is stored just now; a value that is missing or malformed has its default.
    Config load() const;

    /// Moves the credentials that an older configuration holds in plain text into the vault. They
    /// are removed from it at once if all could move.
    void migrate_legacy_credentials();

    void persist_master_volume(float volume) const;
    /// An empty provider keeps the stored one.
    void persist_ui_state(bool sidebar_open, const std::string& browse_provider) const;

private:
    const char* stored_text() const { return host_.config_get(kPluginId); }
    bool migrate(secrets::Credential credential, const std::string& value);
    sdk::json::Builder copy_existing_config(const Config& kept) const;
    void write(const sdk::json::Builder& members) const;

    sdk::Host host_;
    std::vector<std::string> migrated_keys_;
};

}  // namespace tindral::plugin::castway
