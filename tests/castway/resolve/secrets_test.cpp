/*
 * Checks how credentials are kept in the host's vault, removed from JSON text and, for Twitch,
 * fetched over TLS. Each test has its own TestHost and a client for it. The token tests go through
 * fetch_error, which posts to a local HTTPS server; a token reaches the vault only if the whole
 * exchange succeeds.
 */
#include "castway/resolve/secrets.hpp"

#include <gmock/gmock.h>

#include "castway/resolve/twitch_token.hpp"
#include "support/test_host.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway::secrets {
namespace {

using enum Credential;
using testing::FieldsAre;

class Secrets : public testing::Test {
protected:
    /// Empty on success.
    std::string fetch_error(const test::WebServer& server, const std::string& ca_file) {
        std::string error;
        const bool fetched = fetch_twitch_app_token(
            client, {.twitch_auth = server.origin(), .ca_file = ca_file}, "id", "a&b=c", &error);
        // Ties the return value to the text on each call, so the tests need to compare only the
        // text.
        EXPECT_EQ(fetched, error.empty());
        return error;
    }

    test::TestHost host;
    sdk::Host client = host.client("castway");
};

TEST_F(Secrets, LiveInTheVaultUnderTheirOwnKeys) {
    EXPECT_EQ(store(client, SoundCloudClientId, "sound"), TINDRAL_VAULT_OK);
    // Reads by the raw namespace and key, which pins the stored name. Under a changed name, values
    // saved earlier would no longer be found.
    EXPECT_THAT(load(client, "plugin/castway", "soundcloud_client_id"),
                FieldsAre(TINDRAL_VAULT_OK, "sound"));
    EXPECT_EQ(has(client, SoundCloudClientId), TINDRAL_VAULT_OK);
    EXPECT_EQ(has(client, YouTubeApiKey), TINDRAL_VAULT_ABSENT);

    EXPECT_EQ(remove(client, SoundCloudClientId), TINDRAL_VAULT_OK);
    EXPECT_THAT(load(client, SoundCloudClientId), FieldsAre(TINDRAL_VAULT_ABSENT, ""));

    // A default-made client gives ERROR and not ABSENT, so a caller can tell a vault that can't be
    // asked from a key that isn't there.
    EXPECT_THAT(load({}, SoundCloudClientId), FieldsAre(TINDRAL_VAULT_ERROR, ""));
    EXPECT_EQ(last_error({}), "");
}

TEST_F(Secrets, AreScrubbedFromTheTopLevelOfAnObjectOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"b": {"youtube_api_key": 1}, "youtube_api_key": "k", "a": "é"})",
         R"({"a":"é","b":{"youtube_api_key":1}})"},
        {R"([ "youtube_api_key" ])", R"([ "youtube_api_key" ])"},
        {"{broken", "{broken"},
        {nullptr, ""},
    };
    // An object is written out again, sorted by key and without spaces, and a nested key of the
    // same name stays. An array or broken text comes back unchanged, and null becomes an empty
    // string.
    for (const auto& [json, expected] : cases) {
        EXPECT_EQ(remove_json_keys(json, kVaultKeys), expected);
    }
}

TEST_F(Secrets, ATwitchTokenIsFetchedOverTlsAndStored) {
    const test::CertificateAuthority authority;
    const test::WebServer server(authority, test::answer_with(200, R"({"access_token": "new"})"));
    // The authority was made for this test, so without its CA file the handshake fails before a
    // request can be sent.
    EXPECT_THAT(fetch_error(server, ""), testing::StartsWith("HTTP request failed: SSL"));
    EXPECT_TRUE(server.requests().empty()) << "the secret went to a server that nobody vouches for";

    EXPECT_EQ(fetch_error(server, authority.ca_file()), "");
    EXPECT_EQ(load(client, TwitchAppAccessToken).value, "new");
    const httplib::Request request = server.requests().at(0);
    EXPECT_EQ(request.method + " " + request.target, "POST /oauth2/token");
    EXPECT_EQ(request.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    // Sent raw, the secret a&b=c would split into client_secret=a and a second field b.
    EXPECT_EQ(request.body, "client_id=id&client_secret=a%26b%3Dc&grant_type=client_credentials");

    // The token still arrives, but there is nowhere to keep it, and that has to count as a failure
    // too.
    host.api.vault_store = nullptr;
    EXPECT_EQ(fetch_error(server, authority.ca_file()), "Failed to store token in vault: ");
}

TEST_F(Secrets, ABadAnswerFromTwitchLeavesTheOldToken) {
    // The first body holds a token that could be used, so the status has to be checked before the
    // body is read.
    const std::tuple<int, const char*, const char*> cases[] = {
        {400, R"({"access_token": "x"})",
         "Twitch returned HTTP 400. Check your client_id and client_secret."},
        {200, "<html>", "Unexpected response format from Twitch"},
        {200, "[]", "Unexpected response format from Twitch"},
        {200, R"({"access_token": 5})", "Unexpected response format from Twitch"},
        {200, R"({"access_token": ""})", "Twitch returned empty access_token"},
    };
    const test::CertificateAuthority authority;
    store(client, TwitchAppAccessToken, "old");
    for (const auto& [status, body, error] : cases) {
        const test::WebServer server(authority, test::answer_with(status, body));
        EXPECT_EQ(fetch_error(server, authority.ca_file()), error);
    }
    EXPECT_EQ(load(client, TwitchAppAccessToken).value, "old");
}

}  // namespace
}  // namespace tindral::plugin::castway::secrets
