// The plugin's start with what it finds, and its panels' coming and going.
#include "base/av.hpp"
#include "castway/artwork/artwork_cache.hpp"
#include "castway/entry_points.hpp"
#include "castway/plugin/player_fixture.hpp"
#include "castway/search/provider_support.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using Life = Player;

TEST_F(Life, StoredCredentialsChooseTheProvidersAndStayOutOfTheLog) {
    start(R"({"youtube_api_key":"k111","twitch_client_id":"i222","twitch_app_access_token":"t333",
              "soundcloud_client_id":"s444"})");
    // The typed query stays while Tab moves on to the next provider, so the loop follows their
    // order. The 404 shows that each service was asked through its API, and the logged error is a
    // place where a secret could slip out.
    host.user.type("Search videos, tracks, or live...", "x");
    for (const char* service : {"YouTube", "Twitch", "SoundCloud"}) {
        press({"Enter"});
        EXPECT_TRUE(comes_to_show(sdk::format("%s API error (HTTP 404)", service)));
        EXPECT_TRUE(host.log.contains(sdk::format("[search] %s: %s API error", service, service)));
        press({"Tab"});
    }
    for (const char* secret : {"k111", "i222", "t333", "s444"}) {
        EXPECT_FALSE(host.log.contains(secret));
    }
}

TEST_F(Life, FfmpegWritesToTheHostsLogWhileThePluginRuns) {
    start();
    av_log(nullptr, AV_LOG_ERROR, "while running\n");
    EXPECT_TRUE(host.log.contains("castway: FFmpeg: while running"));
    // FFmpeg has one log callback for the whole process, so shutdown must take it back; a later
    // message would otherwise reach a plugin that has ended.
    plugin->exports.plugin_shutdown(plugin);
    av_log(nullptr, AV_LOG_ERROR, "after the end\n");
    EXPECT_FALSE(host.log.contains("after the end"));
}

TEST_F(Life, WithSearchDisabledThereIsNoProviderAndNoSpotify) {
    start(R"({"enable_search":false,"browse_provider":"Twitch"})");
    // A saved pane may still name Spotify; the search then goes to YouTube, as the message at the
    // end shows.
    plugin->exports.plugin_restore_pane_state(plugin, host::pane_of(host.widgets.focused_window()),
                                              R"({"search_provider":"Spotify"})");
    act("spotify_login_status");
    EXPECT_TRUE(host.log.contains("Spotify: backend not initialized"));
    EXPECT_FALSE(host.user.sees("Spotify"));

    host.user.type("Search videos, tracks, or live...", "x");
    press({"Enter"});
    EXPECT_TRUE(comes_to_show("No search provider configured for YouTube"));
}

TEST_F(Life, ALogoutThatTheVaultRefusesIsNotReportedAsDone) {
    host.api.vault_delete = [](TindralHost*, const char*, const char*) -> int {
        return TINDRAL_VAULT_ERROR;
    };
    start();
    act("spotify_logout");
    EXPECT_TRUE(host.log.contains("Failed to clear Spotify credentials: "));
    EXPECT_FALSE(host.log.contains("Spotify credentials cleared"));
}

TEST_F(Life, TheStatusAsksTheVaultInTheOrderThatItNamesTheCredentials) {
    // Static because the host's table holds plain function pointers, and a lambda can become one
    // only without captures.
    static std::vector<std::string> asked;
    asked.clear();  // a static outlives the case when the program repeats it
    start();
    // Put in after the start, so that what the start itself may ask is not recorded.
    host.api.vault_has = [](TindralHost*, const char*, const char* key) -> int {
        asked.emplace_back(key);
        return TINDRAL_VAULT_ABSENT;
    };
    act("status");
    EXPECT_THAT(asked, testing::ElementsAre("youtube_api_key", "twitch_client_id",
                                            "twitch_app_access_token", "soundcloud_client_id"));
}

TEST_F(Life, AHostWithoutPanelsOrAPluginThatIsNotRunningOpensNone) {
    EXPECT_EQ(plugin_exports().plugin_on_create_pane(nullptr), TINDRAL_PLUGIN_FAILED);
    // Has to be missing before the start for its absence to be logged there.
    host.api.ui_create_panel = nullptr;
    start();
    EXPECT_TRUE(host.log.contains("Widget panel API unavailable"));
    paste("https://localhost/");
    EXPECT_TRUE(host.log.contains("open_url_clipboard: failed to create panel"));
    EXPECT_FALSE(host.create_pane(*plugin));
}

TEST_F(Life, TheSidebarYieldsBelow620PixelsAndTakesNoFocusWithIt) {
    start();
    press({"Tab"});
    host::Window& panel = *host.widgets.find_window(host.widgets.focused_window());
    // 620 is the first width with room for the sidebar. A width of 0 does not count as narrow.
    for (const auto& [width, has_sidebar] : {std::pair{620, true}, {619, false}, {0, true}}) {
        panel.width = width;
        host.run_frames();
        EXPECT_EQ(host.user.sees("PROVIDERS"), has_sidebar) << width;
    }
    // The focus stays on a control outside the sidebar, even after the sidebar has come back.
    EXPECT_EQ(focused(), "Play/Pause");
}

TEST_F(Life, AClosedPanelGivesBackItsImages) {
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        site.add_page(name, site.kShort);
    }
    // Six pages but five pictures: the request for C gets a 404.
    remove(site.folder / "vi/C/mqdefault.jpg");
    start();
    search("x");
    EXPECT_TRUE(
        until([&] { return host.widgets.image_count() == 5 && host.log.contains("HTTP 404"); }));
    // Leaves the search and returns, then gives new requests time to appear; the failed picture
    // must not be asked for again either.
    press({"Escape", "/"});
    linger();
    EXPECT_EQ(site.server.requests().size(), 6U) << "each picture is asked for once";

    host.user.close("Castway");
    host.run_frames();
    EXPECT_EQ(host.widgets.image_count(), 0U);
}

TEST_F(Life, TheImagesOfEarlierSearchesDoNotPileUp) {
    // A search shows a page of hits; enough searches for more images than the cache holds.
    constexpr std::size_t kRows = kSearchPageSize;
    // One round more than fits: with room for 64 images and 20 rows a page, say, it would be 64 /
    // 20 + 1 = 4 rounds and 80 images.
    constexpr std::size_t kRounds = ArtworkCache::kCapacity / kRows + 1;
    start();
    for (std::size_t round = 0; round < kRounds; ++round) {
        // Empties the list of hits, so that a search finds only its own round. The running number
        // gives each page a name, and so a picture, not used before.
        test::write_file(site.folder / "hits", "");
        for (std::size_t row = 0; row < kRows; ++row) {
            site.add_page(std::to_string(round * kRows + row), site.kShort);
        }
        search(std::to_string(round));
        // Each row must have its picture before the next search begins, or the count of requests
        // at the end could fall short.
        ASSERT_TRUE(until([&] {
            const auto& rows = shown(host::NodeKind::List, 1).rows;
            return rows.size() == kRows &&
                   std::ranges::all_of(rows, [](const auto& row) { return row.image != 0; });
        }));
    }
    EXPECT_LE(host.widgets.image_count(), ArtworkCache::kCapacity);
    EXPECT_EQ(site.server.requests().size(), kRounds * kRows);
}

}  // namespace
}  // namespace tindral::plugin::castway
