/*
 * Tests login, playback, search and browsing against a music library that each test fills itself.
 * The fixture connects one backend to a test host; a login visits the page whose address the
 * backend gives and then ticks until it is connected. The search provider works through the
 * backend's bridge and the browse provider through the backend itself, so both fail before the
 * login and browsing fails again after a shutdown. Outcomes are read from returned pages and
 * errors, and from the host's log, notices, vault and mixer.
 */
#include <gmock/gmock.h>

#include <list>

#include "castway/search/search_outcome.hpp"
#include "castway/spotify/spotify_browse_provider.hpp"
#include "castway/spotify/spotify_search_provider.hpp"
#include "sdk/text.hpp"
#include "support/music_library.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Spotify : public testing::Test {
protected:
    // An ASSERT returns from its function, which a constructor does not allow, hence EXPECT.
    // Starting succeeds even with nothing in the vault.
    Spotify() { EXPECT_TRUE(backend.init(client)); }

    // Polls by hand: each round ticks the backend first and then looks at the condition, so that
    // changes which arrive with a tick are seen.
    bool tick_until(const std::function<bool()>& condition) {
        return test::wait_until([&] {
            backend.tick();
            return condition();
        });
    }

    // A failed ASSERT in here ends only this helper, and the calling test goes on without a login.
    void log_in() {
        std::string url;
        ASSERT_TRUE(backend.start_oauth(&url, nullptr));
        test::visit_login_page(url);
        ASSERT_TRUE(tick_until([&] { return backend.is_connected(); }));
    }

    // The padded numbers make the order by name that of the numbers, which the paging tests rely
    // on: item 20 is "song 020".
    void add_liked_songs(int count) {
        for (int i = 0; i < count; ++i) {
            library.add_track(sdk::format("song %03d.wav", i), 0.01);
        }
    }

    // The order matters: the client is made from the host and handed to the backend, so the
    // backend comes last and is destroyed first.
    test::MusicLibrary library;
    test::TestHost host;
    sdk::Host client = host.client("castway");
    SpotifyPlaybackBackend backend;
};

TEST_F(Spotify, ABrowserLoginIsKeptInTheVaultUntilTheLogout) {
    EXPECT_FALSE(backend.refresh_connection_state());
    log_in();
    EXPECT_TRUE(backend.refresh_connection_state());
    EXPECT_FALSE(backend.oauth_in_progress());
    EXPECT_TRUE(host.log.contains("Spotify OAuth login successful — credentials saved"));

    // A second backend on the same host connects in init alone, which shows that the credentials
    // came from the vault.
    SpotifyPlaybackBackend next_start;
    next_start.init(client);
    EXPECT_TRUE(next_start.is_connected());
    std::string secret;
    // Fetches what was really stored, to check that the log does not repeat it.
    host.services.vault->load({"plugin/spotify", "credentials"}, secret);
    EXPECT_FALSE(host.log.contains(secret));

    backend.logout();
    EXPECT_FALSE(backend.is_connected());
    EXPECT_EQ(client.vault_has("plugin/spotify", "credentials"), TINDRAL_VAULT_ABSENT);
}

TEST_F(Spotify, SaysWhenALoginIsRefusedOrCannotBeKept) {
    // Unusable credentials do not make init fail; the backend merely stays disconnected and tells
    // the user.
    client.vault_store("plugin/spotify", "credentials", "stale");
    SpotifyPlaybackBackend next_start;
    EXPECT_TRUE(next_start.init(client));
    EXPECT_FALSE(next_start.is_connected());
    EXPECT_TRUE(host.notices.contains("Cached credentials expired"));

    // Without the host's store function the login still has to connect, as log_in asserts, and
    // only the log tells that nothing was kept.
    host.api.vault_store = nullptr;
    log_in();
    EXPECT_TRUE(host.log.contains("credentials not saved"));
}

TEST_F(Spotify, ALoginTakesTheFirstFreePortOfFour) {
    // The four backends stay alive with their logins pending, so each keeps its port and the fifth
    // finds none. Their addresses must name 5588, 5589, 5590 and 5591 in this order.
    std::list<SpotifyPlaybackBackend> others(4);
    std::string text;
    for (int port = 5588; SpotifyPlaybackBackend & other : others) {
        other.init(client);
        EXPECT_TRUE(other.start_oauth(&text, nullptr));
        EXPECT_THAT(text, HasSubstr(std::to_string(port++)));
    }
    EXPECT_FALSE(backend.start_oauth(nullptr, &text));
    EXPECT_EQ(text, "All OAuth ports (5588-5591) are in use");
}

TEST_F(Spotify, ATrackIsHeardInTheMixAndDescribedToTheHost) {
    const std::string uri = library.add_track("Song.wav", 0.4, 0.25F, 0.25F);
    log_in();
    std::string error;
    EXPECT_FALSE(backend.play_track("spotify:track:none.wav", &error));
    EXPECT_THAT(error, HasSubstr("Not in the library"));
    EXPECT_FALSE(backend.has_active_playback());

    ASSERT_TRUE(backend.play_track(uri, nullptr));
    ASSERT_TRUE(
        tick_until([&] { return host.mixer.now_playing().find("Song") != std::string::npos; }));
    // Waits for the end before the host plays, so that the whole track has been delivered when the
    // samples are counted.
    ASSERT_TRUE(tick_until([&] { return backend.now_playing().track_ended; }));
    const AudioPresentation shown = backend.build_audio_presentation();
    EXPECT_EQ(shown.uri, uri);
    EXPECT_DOUBLE_EQ(shown.duration_seconds, 0.4);
    // Every sample of the track has the level 0.25, so those near it measure how much was heard.
    // Samples are counted per channel, hence both factors, and 1000 may be missing or extra.
    const auto heard = std::ranges::count_if(
        host.play(1), [](float sample) { return std::abs(sample - 0.25F) < 0.01F; });
    EXPECT_NEAR(heard, 0.4 * (SP_SAMPLE_RATE * SP_CHANNELS), 1000);

    backend.stop();
    EXPECT_TRUE(tick_until([&] { return !backend.has_active_playback(); }));
}

TEST_F(Spotify, NoCommandWaitsForAnAudioCallbackThatIsBlocked) {
    // The callback has to be a plain function pointer, so the lambda cannot capture and the
    // counter must be static.
    static std::atomic<int> refusals;
    host.api.audio_out_write = [](TindralHost*, std::uint32_t, const float*, int) {
        // Taking no samples keeps the writer trying for as long as the test runs.
        return ++refusals, 0;
    };
    log_in();
    ASSERT_TRUE(backend.play_track(library.add_track("Song.wav", 10), nullptr));
    // More than ten refusals show that the writer is stuck in its retries before the commands are
    // given.
    ASSERT_TRUE(test::wait_until([] { return refusals > 10; }));

    backend.seek(5000);
    backend.pause();
    backend.tick();
    EXPECT_TRUE(backend.now_playing().paused);
    EXPECT_EQ(backend.now_playing().position_ms, 5000);
    // Must return although the ten-second track can never be delivered. Afterwards there is no
    // bridge, and playing is refused rather than attempted.
    backend.shutdown();
    EXPECT_EQ(backend.bridge(), nullptr);
    EXPECT_FALSE(backend.play_track("x", nullptr));
}

TEST_F(Spotify, TheCatalogueComesInPagesAndTheLibraryInOne) {
    add_liked_songs(39);
    // The folder makes a playlist "Songbook" that matches "song", while its track "other" does
    // not.
    library.add_track("Songbook/other.wav", 1);
    const SpotifySearchProvider provider(backend.bridge());
    EXPECT_EQ(SearchOutcome(provider, {.text = "song"}).failure(),
              "Spotify|Not logged in|Not logged in|retryable");

    log_in();
    // The 39 matching tracks come as 20 and 19, so the second page starts at song 020. Its length
    // of 0.01 s is shown as 0:00.
    const SearchOutcome first(provider, {.text = "song"});
    EXPECT_EQ(first.page.items.size(), 20U);
    const SearchOutcome second(provider, {.text = "song"}, first.page.next_page_token);
    EXPECT_EQ(second.page.items.size(), 19U);
    EXPECT_EQ(second.rows().at(0),
              "spotify:track:song 020.wav|spotify:track:song 020.wav|song 020||||0:00");
    EXPECT_FALSE(second.page.has_more);

    // The library answer is not cut at 20: it holds the playlist, which comes first, and the 39
    // songs.
    const SearchOutcome own(provider, {.text = "song", .library_mode = true});
    EXPECT_EQ(own.page.items.size(), 40U);
    EXPECT_EQ(own.page.items.at(0).kind, SearchResultKind::Playlist);
    EXPECT_FALSE(own.page.has_more);

    const CancelFlag cancelled = true;
    EXPECT_FALSE(SearchOutcome(provider, {.text = "song"}, "", &cancelled).ok);
}

TEST(SpotifyRow, ShowsEachKindInItsOwnWay) {
    // 3,725,999 ms are 3725 whole seconds, shown as 62:05 with no hours and the rest dropped. A
    // missing duration turns the badge into TRACK, and an album shows its kind even with a
    // duration. Only tracks and episodes are playable.
    const std::pair<SpotifyHit, const char*> cases[] = {
        {{.kind = "track", .artist = "A", .album = "B", .duration_ms = 3'725'999},
         "A – B|62:05|plays"},
        {{.kind = "episode", .album = "B"}, "B|TRACK|plays"},
        {{.kind = "album", .artist = "A", .album = "B", .duration_ms = 1000}, "A · B|ALBUM"},
        {{.kind = "artist", .artist = "A", .album = "B"}, "A|ARTIST"},
        {{.kind = "playlist", .artist = "A"}, "by A|PLAYLIST"},
        {{.kind = "playlist"}, "|PLAYLIST"},
    };
    for (const auto& [hit, expected] : cases) {
        const SearchResultItem row = make_spotify_row(hit);
        EXPECT_EQ(row.subtitle + "|" + row.badge + (row.playable ? "|plays" : ""), expected);
    }
}

TEST_F(Spotify, TheLikedSongsComeInPagesAndAPlaylistWhole) {
    // One more than a page of 50, so that the second page holds a single song.
    add_liked_songs(51);
    const std::string uri = library.add_track("Road/One.wav", 2);
    const SpotifyBrowseProvider provider(backend);
    EXPECT_FALSE(provider.supports_browse());
    log_in();

    BrowsePage root;
    BrowseError error;
    ASSERT_TRUE(provider.get_root(nullptr, &root, &error));
    const auto spotify = SearchProviderKind::Spotify;
    ASSERT_THAT(
        root.items,
        ElementsAre(BrowseItem{spotify, "spotify:collection:liked", "Liked Songs", "", "", true},
                    BrowseItem{spotify, "spotify:playlist:Road", "Road", "1 tracks", "", true}));

    // Drops the result and returns only the page; a failure is read from the shared error after
    // the call.
    const auto children = [&](const std::string& node, const std::string& token) {
        BrowsePage page;
        provider.get_children(node, token, nullptr, &page, &error);
        return page;
    };
    // The token is the offset of the next item, here 50, which is song 050.
    EXPECT_EQ(children(root.items[0].id, "").next_page_token, "50");
    const BrowsePage last = children(root.items[0].id, "50");
    EXPECT_EQ(last.items.at(0).title, "song 050");
    EXPECT_FALSE(last.has_more);

    // A playlist ignores the token: taken as an offset, 50 would skip its only track.
    const BrowsePage road = children(root.items[1].id, "50");
    EXPECT_EQ(road.title, "Road");
    EXPECT_THAT(road.items,
                ElementsAre(BrowseItem{
                    .provider = spotify, .id = uri, .title = "One", .duration_ms = 2000}));

    children("spotify:playlist:None", "");
    EXPECT_EQ(error.message, "Not in the library: spotify:playlist:None");
    backend.shutdown();
    children(root.items[1].id, "");
    EXPECT_EQ(error.message, "Not connected to Spotify");
}

// A caller may pass null for the page and the error and still learn from the result whether the
// call worked. This is tried before the login, after it and, for browsing, after the shutdown.
TEST_F(Spotify, ProvidersTakeNoPageAndNoErrorRecord) {
    library.add_track("Road/One.wav", 1);
    const SpotifySearchProvider search(backend.bridge());
    const SpotifyBrowseProvider browse(backend);
    const SpotifySearchProvider unbridged(nullptr);
    const auto try_all = [&](bool succeed) {
        for (const bool library_mode : {false, true}) {
            EXPECT_EQ(search.search({.text = "One", .library_mode = library_mode}, "", nullptr,
                                    nullptr, nullptr),
                      succeed);
        }
        EXPECT_EQ(browse.get_root(nullptr, nullptr, nullptr), succeed);
        for (const char* node : {"spotify:collection:liked", "spotify:playlist:Road"}) {
            EXPECT_EQ(browse.get_children(node, "", nullptr, nullptr, nullptr), succeed) << node;
        }
        // Without a bridge the search fails even while the backend is logged in.
        EXPECT_FALSE(unbridged.search({.text = "One"}, "", nullptr, nullptr, nullptr));
    };
    try_all(false);
    log_in();
    try_all(true);
    backend.shutdown();
    EXPECT_FALSE(browse.get_root(nullptr, nullptr, nullptr));
}

TEST_F(Spotify, NoLikedSongsOfferNoFurtherPageWhateverTheToken) {
    const SpotifyBrowseProvider provider(backend);
    log_in();
    // A negative offset lies before the end even of an empty list, so a bare comparison with the
    // total would promise a further page.
    for (const char* token : {"", "-5"}) {
        BrowsePage page;
        BrowseError error;
        ASSERT_TRUE(
            provider.get_children("spotify:collection:liked", token, nullptr, &page, &error));
        EXPECT_THAT(page.items, testing::IsEmpty());
        EXPECT_FALSE(page.has_more) << token;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
