/*
 * Runs a ConfigStore against a fake host that holds the plugin's settings as one JSON string, and
 * compares the text it leaves character by character. A test sets that string or starts with none,
 * calls the store, then reads the string back. The migration tests also look into the vault and
 * the log.
 */
#include "castway/config/config_store.hpp"

#include <gtest/gtest.h>

#include "support/test_host.hpp"

namespace tindral::plugin::castway {
namespace {

class Configuration : public testing::Test {
protected:
    void given(const char* json) { host.settings.set_config(kPluginId, json); }
    std::string stored() { return host.settings.config(kPluginId); }

    test::TestHost host;
    // Declaration order matters: the client is made from the host, and the store from the client.
    sdk::Host client = host.client(kPluginId);
    ConfigStore store{client};
};

TEST_F(Configuration, ARewriteKeepsEachSettingThatIsNotTheDefault) {
    store.persist_master_volume(0.5F);
    EXPECT_EQ(stored(), R"({"master_volume":0.5})");

    given(R"({"master_volume": 1.5, "yt_dlp_path": "/a \"b\"", "enable_search": false, "other": 1,
              "use_browser_cookies": false, "browse_provider": "Twitch", "sidebar_open": false})");
    // An empty provider leaves the stored "Twitch" alone. The unknown "other" and the default
    // use_browser_cookies are dropped, and the changed setting is written last.
    store.persist_ui_state(true, "");
    EXPECT_EQ(stored(), R"({"enable_search":false,"master_volume":1.5,"browse_provider":"Twitch",)"
                        R"("yt_dlp_path":"/a \"b\"","sidebar_open":true})");

    store.persist_ui_state(false, "YouTube");
    store.persist_master_volume(0.25F);
    EXPECT_EQ(stored(),
              R"({"enable_search":false,"sidebar_open":false,"browse_provider":"YouTube",)"
              R"("yt_dlp_path":"/a \"b\"","master_volume":0.25})");
}

TEST_F(Configuration, ARewriteKeepsWhatItDoesNotChangeAsItIsWritten) {
    given(R"({"yt_dlp_path":"/opt/J\u00f6rg/\"yt-dlp\"","default_quality":"\u0037\u0032\u0030p",)"
          R"("master_volume":0.123456789,"browse_provider":"Sound\nCloud"})");
    EXPECT_EQ(store.load().yt_dlp_path, "/opt/J\u00f6rg/\"yt-dlp\"");
    store.persist_ui_state(false, "");
    // Untouched values keep their raw text: 0.123456789 passed through a float would come back as
    // about 0.12345679, and the escapes as plain characters.
    EXPECT_EQ(stored(),
              R"({"default_quality":"\u0037\u0032\u0030p","master_volume":0.123456789,)"
              R"("browse_provider":"Sound\nCloud","yt_dlp_path":"/opt/J\u00f6rg/\"yt-dlp\"",)"
              R"("sidebar_open":false})");
    EXPECT_EQ(store.load().default_quality, "720p");
}

TEST_F(Configuration, LegacyCredentialsMoveToTheVaultAndLeaveTheRest) {
    given(
        R"({"youtube_api_key":"k123","twitch_client_id":"","soundcloud_client_id":"s456","other":1})");
    store.migrate_legacy_credentials();
    // The empty twitch_client_id goes too but is not counted as a secret, hence the 2 below.
    // Unlike a rewrite, the scrub keeps unknown keys.
    EXPECT_EQ(stored(), R"({"other":1})");
    EXPECT_EQ(secrets::load(client, secrets::Credential::YouTubeApiKey).value, "k123");
    EXPECT_TRUE(host.log.contains("Scrubbed 2 legacy plaintext secrets from config"));
    EXPECT_FALSE(host.log.contains("k123"));
}

TEST_F(Configuration, ACredentialThatCouldNotMoveOutlivesEveryRewrite) {
    host.api.vault_store = [](TindralHost*, const char*, const char* key, const char*) -> int {
        return key == std::string_view("youtube_api_key") ? TINDRAL_VAULT_ABSENT : TINDRAL_VAULT_OK;
    };
    given(R"({"youtube_api_key":"stuck","twitch_client_id":"moved"})");
    store.migrate_legacy_credentials();
    EXPECT_TRUE(host.log.contains(
        "Failed to migrate youtube_api_key: unexpected status. Plaintext retained."));
    EXPECT_TRUE(host.log.contains("Skipping config scrub: 1/2"));

    // The scrub was skipped as a whole, yet these rewrites drop the credential that did move and
    // keep the stuck one.
    store.persist_master_volume(1);
    store.persist_ui_state(false, "");
    EXPECT_EQ(stored(), R"({"master_volume":1,"youtube_api_key":"stuck","sidebar_open":false})");
}

TEST_F(Configuration, ACredentialThatTheVaultCannotHoldWholeStaysWhereItIs) {
    // The escape decodes to a NUL, which ends a C string: the vault would keep just "k1".
    given(R"({"youtube_api_key":"k1\u0000rest"})");
    store.migrate_legacy_credentials();
    EXPECT_TRUE(
        host.log.contains("Failed to migrate youtube_api_key: it holds a NUL byte, which "
                          "the vault cannot keep. Plaintext retained."));
    EXPECT_EQ(secrets::load(client, secrets::Credential::YouTubeApiKey).status,
              TINDRAL_VAULT_ABSENT);
    EXPECT_EQ(stored(), R"({"youtube_api_key":"k1\u0000rest"})");
}

}  // namespace
}  // namespace tindral::plugin::castway
