/*
 * Decides at setup which web search providers exist, from the credentials in the vault and whether
 * yt-dlp was found. Each service has its own function that loads its credentials, registers at
 * most one provider and logs the outcome. A service that cannot be set up is only logged, so it
 * does not keep the others from being registered. Secrets are copied into the providers, so the
 * loaded credentials can go at the end of each function.
 */
#include "castway/search_setup.hpp"

#include "castway/search/soundcloud_search_provider.hpp"
#include "castway/search/twitch_search_provider.hpp"
#include "castway/search/youtube_search_provider.hpp"
#include "castway/search/youtube_ytdlp_search_provider.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using secrets::Credential;

// Loads one credential on construction and keeps apart the cases that the logs tell apart: found,
// not set, and a vault that failed.
struct StoredCredential {
    StoredCredential(const sdk::Host& host, Credential credential) {
        secrets::LoadedSecret loaded = secrets::load(host, credential);
        value = std::move(loaded.value);
        // An error also reads as "not set" here, so check vault_error before relying on presence.
        presence = loaded.status == TINDRAL_VAULT_OK ? "present" : "not set";
        if (loaded.status == TINDRAL_VAULT_ERROR) {
            // Fetched right after the load it belongs to, before another credential is loaded.
            vault_error = secrets::last_error(host);
        }
    }

    std::string value;
    const char* presence;
    std::optional<std::string> vault_error;
};

void register_youtube(const sdk::Host& host, SearchManager& manager, const Endpoints& endpoints,
                      const YtDlpDiscoveryResult& ytdlp, const Config& config) {
    const StoredCredential key(host, Credential::YouTubeApiKey);
    // The API is preferred whenever there is a key, even if yt-dlp was found. The early return
    // keeps YouTube to a single provider.
    if (!key.value.empty()) {
        manager.register_provider(std::make_unique<YouTubeSearchProvider>(endpoints, key.value));
        host.log_info("YouTube search: API provider registered (vault)");
        return;
    }
    if (!ytdlp.found) {
        host.log_warn("YouTube search disabled: no API key and yt-dlp not found");
        return;
    }
    manager.register_provider(std::make_unique<YouTubeYtDlpSearchProvider>(
        endpoints, ytdlp.path, config.use_browser_cookies, config.browser_cookie_source));
    // The fallback is registered either way; this only separates a vault that failed, which is a
    // warning, from a key that was never stored, which is normal.
    if (key.vault_error) {
        host.log_warn("YouTube search: vault error (" + *key.vault_error +
                      "), using yt-dlp fallback");
    } else {
        host.log_info("YouTube search: yt-dlp fallback (no API key in vault)");
    }
}

void register_twitch(const sdk::Host& host, SearchManager& manager, const Endpoints& endpoints) {
    const StoredCredential id(host, Credential::TwitchClientId);
    const StoredCredential token(host, Credential::TwitchAppAccessToken);
    // Each credential reports its own vault error, so when both fail both are logged.
    if (id.vault_error) {
        host.log_warn("Twitch search: vault error loading client_id (" + *id.vault_error + ")");
    }
    if (token.vault_error) {
        host.log_warn("Twitch search: vault error loading app_access_token (" + *token.vault_error +
                      ")");
    }
    // Helix requests carry both values, so one without the other registers nothing. The "disabled"
    // line is left out after a vault error, because a warning has already given the cause. With
    // just the id stored it reads "client_id=present, app_access_token=not set".
    if (!id.value.empty() && !token.value.empty()) {
        manager.register_provider(
            std::make_unique<TwitchSearchProvider>(endpoints, id.value, token.value));
        host.log_info("Twitch search: Helix provider registered (vault)");
    } else if (!id.vault_error && !token.vault_error) {
        host.log_warn(sdk::format("Twitch search disabled: client_id=%s, app_access_token=%s",
                                  id.presence, token.presence));
    }
}

void register_soundcloud(const sdk::Host& host, SearchManager& manager,
                         const Endpoints& endpoints) {
    const StoredCredential id(host, Credential::SoundCloudClientId);
    // The error is tested before the empty value, so that a failed vault is not logged as a
    // missing setting.
    if (id.vault_error) {
        host.log_warn("SoundCloud search: vault error (" + *id.vault_error + ")");
    } else if (id.value.empty()) {
        host.log_warn("SoundCloud search disabled: soundcloud_client_id not configured");
    } else {
        manager.register_provider(std::make_unique<SoundCloudSearchProvider>(endpoints, id.value));
        host.log_info("SoundCloud search: API provider registered (vault)");
    }
}

}  // namespace

void register_web_search_providers(const sdk::Host& host, SearchManager& manager,
                                   const Endpoints& endpoints, const YtDlpDiscoveryResult& ytdlp,
                                   const Config& config) {
    // The three calls do not depend on each other's outcome; their order is the order of
    // registration.
    register_youtube(host, manager, endpoints, ytdlp, config);
    register_twitch(host, manager, endpoints);
    register_soundcloud(host, manager, endpoints);
}

}  // namespace tindral::plugin::castway
