// The streaming services' credentials. They live in the host's vault and nowhere else.
//
// An int result is the vault's own TindralVaultStatus; a host without a vault gives its error.
#pragma once

#include <array>
#include <span>
#include <string>

#include "sdk/host.hpp"

namespace tindral::plugin::castway::secrets {

enum class Credential { YouTubeApiKey, TwitchClientId, TwitchAppAccessToken, SoundCloudClientId };

inline constexpr std::array kCredentials{Credential::YouTubeApiKey, Credential::TwitchClientId,
                                         Credential::TwitchAppAccessToken,
                                         Credential::SoundCloudClientId};

inline constexpr const char* kVaultNamespace = "plugin/castway";

/// In the order of `Credential`.
inline constexpr std::array kVaultKeys{"youtube_api_key", "twitch_client_id",
                                       "twitch_app_access_token", "soundcloud_client_id"};

constexpr const char* vault_key(Credential credential) {
    return kVaultKeys.at(static_cast<std::size_t>(credential));
}

struct LoadedSecret {
    int status = 0;
    std::string value;  ///< empty unless it was found
};

/// A value that the vault cannot hold whole, with a NUL byte, is refused with an error.
int store(const sdk::Host& host, Credential credential, const std::string& value);
int has(const sdk::Host& host, Credential credential);
int remove(const sdk::Host& host, Credential credential);
LoadedSecret load(const sdk::Host& host, Credential credential);

/// Any entry of the vault.
LoadedSecret load(const sdk::Host& host, const char* vault_namespace, const char* key);

/// Why this thread's last vault operation failed; may be empty.
std::string last_error(const sdk::Host& host);

/// The JSON object without these top-level members, written compactly. Any other text comes back
/// as it is, and null as an empty one.
std::string remove_json_keys(const char* json, std::span<const char* const> keys);

}  // namespace tindral::plugin::castway::secrets
