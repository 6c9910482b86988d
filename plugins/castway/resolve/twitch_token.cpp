#include "castway/resolve/twitch_token.hpp"

#include "base/json.hpp"
#include "castway/resolve/secrets.hpp"
#include "castway/workers/http_client.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway::secrets {
namespace {

Expected<std::string, std::string> request_token(const Endpoints& endpoints,
                                                 const std::string& client_id,
                                                 const std::string& client_secret) {
    const auto response = send_http_request({
        .origin = endpoints.twitch_auth,
        .path = "/oauth2/token",
        .form = "client_id=" + url_encode(client_id) +
                "&client_secret=" + url_encode(client_secret) + "&grant_type=client_credentials",
        // The host's frame waits for it.
        .total_timeout = std::chrono::seconds(15),
        .ca_file = endpoints.ca_file,
    });
    if (!response) {
        return unexpected("HTTP request failed: " + response.error());
    }
    if (response->status != 200) {
        return unexpected(sdk::format(
            "Twitch returned HTTP %d. Check your client_id and client_secret.", response->status));
    }
    const auto answer = parse_json(response->body);
    const auto token = answer ? member<std::string>(*answer, "access_token") : std::nullopt;
    if (!token) {
        return unexpected("Unexpected response format from Twitch");
    }
    if (token->empty()) {
        return unexpected("Twitch returned empty access_token");
    }
    return *token;
}

}  // namespace

bool fetch_twitch_app_token(const sdk::Host& host, const Endpoints& endpoints,
                            const std::string& client_id, const std::string& client_secret,
                            std::string* error) {
    const auto token = request_token(endpoints, client_id, client_secret);
    if (token && store(host, Credential::TwitchAppAccessToken, *token) == TINDRAL_VAULT_OK) {
        return true;
    }
    if (error != nullptr) {
        *error = token ? "Failed to store token in vault: " + last_error(host) : token.error();
    }
    return false;
}

}  // namespace tindral::plugin::castway::secrets
