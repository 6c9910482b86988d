#include "castway/credential_actions.hpp"

#include <string>

#include "castway/resolve/twitch_token.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using secrets::Credential;

constexpr const char* kConfigured = "configured";
constexpr const char* kHowToApply = ". Reopen panel or restart to apply.";

std::string_view strip_surrounding_quotes(std::string_view text) {
    const bool quoted = text.size() >= 2 && text.front() == text.back() &&
                        (text.front() == '"' || text.front() == '\'');
    return quoted ? text.substr(1, text.size() - 2) : text;
}

std::string credential_on_clipboard(const sdk::Host& host) {
    return std::string(
        strip_surrounding_quotes(sdk::trim(sdk::or_empty(host.clipboard_get_text()))));
}

const char* presence_text(int status) {
    switch (status) {
        case TINDRAL_VAULT_OK: return kConfigured;
        case TINDRAL_VAULT_ABSENT: return "not set";
        default: return "vault error";
    }
}

std::string presence_with_reason(const sdk::Host& host, Credential credential) {
    const int status = secrets::has(host, credential);
    std::string text = presence_text(status);
    if (status == TINDRAL_VAULT_OK || status == TINDRAL_VAULT_ABSENT) {
        return text;
    }
    return text + ": " + (status == TINDRAL_VAULT_ERROR ? secrets::last_error(host) : "");
}

}  // namespace

void set_credential_from_clipboard(const sdk::Host& host, Credential credential) {
    const std::string key = vault_key(credential);
    const std::string value = credential_on_clipboard(host);
    if (value.empty()) {
        host.log_warn("set_" + key + ": clipboard is empty or whitespace-only");
    } else if (secrets::store(host, credential, value) == TINDRAL_VAULT_OK) {
        host.log_info("Credential stored: " + key + kHowToApply);
    } else {
        host.log_error("Failed to store " + key + ": " + secrets::last_error(host));
    }
}

void clear_credential(const sdk::Host& host, Credential credential) {
    const std::string key = vault_key(credential);
    if (secrets::remove(host, credential) == TINDRAL_VAULT_OK) {
        host.log_info("Credential cleared: " + key + kHowToApply);
    } else {
        host.log_error("Failed to clear " + key + ": " + secrets::last_error(host));
    }
}

void fetch_twitch_token_with_clipboard(const sdk::Host& host, const Endpoints& endpoints,
                                       TokenFetches& fetches) {
    const auto fail = [&](const std::string& reason) {
        host.log_error("fetch_twitch_app_token: " + reason);
    };
    const std::string client_id = secrets::load(host, Credential::TwitchClientId).value;
    if (client_id.empty()) {
        fail("twitch_client_id not in vault. Set it first with castway.set_twitch_client_id");
        return;
    }
    const std::string secret = credential_on_clipboard(host);
    if (secret.empty()) {
        fail("clipboard is empty. Copy your Twitch client secret to clipboard first.");
        return;
    }
    host.log_info("Fetching Twitch app access token...");
    static std::uint64_t requests = 0;
    const auto job = [endpoints, client_id, secret](const CancelFlag& cancel) {
        const auto token = secrets::request_twitch_app_token(endpoints, client_id, secret, &cancel);
        return token ? TokenOutcome{.token = *token} : TokenOutcome{.error = token.error()};
    };
    fetches.start({0, ++requests}, job, {.error = "no thread for the request"});
}

void store_fetched_twitch_tokens(const sdk::Host& host, TokenFetches& fetches) {
    std::vector<TokenOutcome> outcomes;
    fetches.drain_completions(outcomes);
    for (const TokenOutcome& outcome : outcomes) {
        std::string error = outcome.error;
        if (error.empty() && secrets::store_twitch_app_token(host, outcome.token, &error)) {
            host.log_info(std::string("Twitch app access token stored") + kHowToApply);
        } else {
            host.log_error("fetch_twitch_app_token: " + error);
        }
    }
}

void log_credentials_status(const sdk::Host& host) {
    const std::string youtube = presence_with_reason(host, Credential::YouTubeApiKey);
    const std::string id = presence_with_reason(host, Credential::TwitchClientId);
    const std::string token = presence_with_reason(host, Credential::TwitchAppAccessToken);
    const std::string soundcloud = presence_with_reason(host, Credential::SoundCloudClientId);
    host.log_info("YouTube: " + youtube);
    host.log_info(sdk::format("Twitch: client_id=%s, app_token=%s (provider: %s)", id.c_str(),
                              token.c_str(),
                              id == kConfigured && token == kConfigured ? "ready" : "not ready"));
    host.log_info("SoundCloud: " + soundcloud);
}

void log_credentials_summary(const sdk::Host& host) {
    // One statement each, since the order of a call's arguments is the compiler's.
    const auto presence = [&](Credential credential) {
        return presence_text(secrets::has(host, credential));
    };
    const char* youtube = presence(Credential::YouTubeApiKey);
    const char* id = presence(Credential::TwitchClientId);
    const char* token = presence(Credential::TwitchAppAccessToken);
    const char* soundcloud = presence(Credential::SoundCloudClientId);
    host.log_info(sdk::format("Credentials: YouTube=%s, Twitch(id=%s,token=%s), SoundCloud=%s",
                              youtube, id, token, soundcloud));
}

}  // namespace tindral::plugin::castway
