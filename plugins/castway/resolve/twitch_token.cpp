/*
 * Gets an app access token from Twitch with the OAuth client credentials grant and keeps it in the
 * host's vault. Asking and storing are separate steps, so that the slow request can run without a
 * host; fetch_twitch_app_token joins them. The request returns either the token or a message,
 * while the storing functions return a bool and write the message through an optional pointer.
 */
#include "castway/resolve/twitch_token.hpp"

#include "base/json.hpp"
#include "castway/resolve/secrets.hpp"
#include "castway/workers/http_client.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway::secrets {
Expected<std::string, std::string> request_twitch_app_token(const Endpoints& endpoints,
                                                            const std::string& client_id,
                                                            const std::string& client_secret,
                                                            const CancelFlag* cancel) {
    // Both values are encoded because an "&" or "=" inside a secret would otherwise break the form
    // into other fields.
    const auto response = send_http_request({
        .origin = endpoints.twitch_auth,
        .path = "/oauth2/token",
        .form = "client_id=" + url_encode(client_id) +
                "&client_secret=" + url_encode(client_secret) + "&grant_type=client_credentials",
        .total_timeout = std::chrono::seconds(15),
        .cancel = cancel,
        .ca_file = endpoints.ca_file,
    });
    if (!response) {
        return unexpected("HTTP request failed: " + response.error());
    }
    if (response->status != 200) {
        return unexpected(sdk::format(
            "Twitch returned HTTP %d. Check your client_id and client_secret.", response->status));
    }
    // A body that does not parse leaves no token, just as a missing member does, so one check
    // covers both.
    const auto answer = parse_json(response->body);
    const auto token = answer ? member<std::string>(*answer, "access_token") : std::nullopt;
    if (!token) {
        return unexpected("Unexpected response format from Twitch");
    }
    // An empty string passes the check above and would otherwise be stored as a token.
    if (token->empty()) {
        return unexpected("Twitch returned empty access_token");
    }
    return *token;
}

bool store_twitch_app_token(const sdk::Host& host, const std::string& token, std::string* error) {
    if (store(host, Credential::TwitchAppAccessToken, token) == TINDRAL_VAULT_OK) {
        return true;
    }
    // The reason must be read on the thread that tried to store, before its next store, since a
    // refusal is kept per thread and overwritten each time.
    if (error != nullptr) {
        *error = "Failed to store token in vault: " + last_error(host);
    }
    return false;
}

bool fetch_twitch_app_token(const sdk::Host& host, const Endpoints& endpoints,
                            const std::string& client_id, const std::string& client_secret,
                            std::string* error) {
    const auto token = request_twitch_app_token(endpoints, client_id, client_secret);
    if (!token && error != nullptr) {
        *error = token.error();
    }
    // A failed request skips the store, so the message set above stays.
    return token && store_twitch_app_token(host, *token, error);
}

}  // namespace tindral::plugin::castway::secrets
