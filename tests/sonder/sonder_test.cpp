/*
 * Drives the music bridge through its C interface, as a host would, on a library folder made for
 * each case. The fixture logs in first: it starts a login, visits the page at the address it is
 * given, and polls until the credentials arrive. From then on the bridge hands its sound to a
 * callback that collects samples under a lock, while the tests watch progress through snapshots.
 * Results come as handles that the caller has to free, and reasons for failure come in a shared
 * error buffer.
 */
#include <gmock/gmock.h>
#include <sonder.h>

#include <array>
#include <mutex>
#include <thread>
#include <vector>

#include "base/c_ptr.hpp"
#include "sdk/callback.hpp"
#include "support/clips.hpp"
#include "support/music_library.hpp"

namespace tindral::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Bridge = CPtr<SpBridge, sp_bridge_destroy>;
using Names = std::vector<std::string>;

constexpr int kPort = 5588;
// Counts single floats over all channels, not frames, to match the count that the callback
// receives.
constexpr double kSamplesPerSecond = SP_SAMPLE_RATE * SP_CHANNELS;

class Sonder : public testing::Test {
protected:
    void SetUp() override { connect(); }

    // A case may call this again to replace the bridge. The new one is created before reset()
    // destroys the old, and the port is asked for only after that.
    void connect() {
        bridge_.reset(sp_bridge_create(error, sizeof error));
        // The bridge keeps `this` for its callback, so it must be gone before the members that
        // on_audio uses.
        sp_set_audio_callback(bridge(), sdk::method<&Sonder::on_audio>, this);
        std::array<char, 256> url{};
        ASSERT_EQ(sp_auth_start_oauth(bridge(), kPort, url.data(), url.size(), error, sizeof error),
                  SP_OK);
        ASSERT_THAT(visit_login_page(url.data()), HasSubstr("This is not Spotify"));
        ASSERT_TRUE(wait_until([&] {
            // The poll that reports success also fills in the credentials, which a case can then
            // use on another bridge.
            return sp_auth_poll_oauth(bridge(), credentials, sizeof credentials, error,
                                      sizeof error) == SP_OAUTH_DONE;
        }));
    }

    SpBridge* bridge() const { return bridge_.get(); }
    int play(const std::string& uri) {
        return sp_play_track(bridge(), uri.c_str(), error, sizeof error);
    }

    SpPlaybackSnapshot snapshot() const {
        SpPlaybackSnapshot now{};
        EXPECT_EQ(sp_get_playback_snapshot(bridge(), &now), SP_OK);
        return now;
    }

    // False when the default limit of wait_until passes first, so a track has to be shorter than
    // that.
    bool plays_to_the_end() const {
        return wait_until([&] { return snapshot().track_ended != 0; });
    }

    std::vector<float> heard() {
        // Gives a copy, so a test can walk through the samples while the callback goes on adding
        // to the original.
        const std::lock_guard lock(mutex_);
        return heard_;
    }

    // Takes over the handle and frees it on return, which is why the names are copied into strings
    // first.
    static Names names(SpSearchResult* handle) {
        const CPtr<SpSearchResult, sp_search_result_free> result(handle);
        Names found;
        for (int row = 0; row < sp_search_result_count(handle); ++row) {
            found.emplace_back(sp_search_result_name(handle, row));
        }
        return found;
    }

    Names search(const char* query, int limit = 20, int offset = 0) {
        return names(sp_search(bridge(), query, "track", limit, offset, error, sizeof error));
    }

    MusicLibrary library;
    char error[512]{};
    char credentials[512]{};

private:
    /// Takes only a part of each offer, as a receiver that is nearly full does.
    int on_audio(const float* samples, int count) {
        // The return value tells the bridge how much was taken. The rest has to be offered again,
        // or the ramp compared in the volume test would have gaps.
        const std::lock_guard lock(mutex_);
        const int taken = std::min(count, 4000);
        heard_.insert(heard_.end(), samples, samples + taken);
        return taken;
    }

    std::mutex mutex_;
    std::vector<float> heard_;
    // Declared last and so destroyed first, while the mutex and the samples that its callback uses
    // still exist.
    Bridge bridge_;
};

TEST_F(Sonder, NeedsALoginAndAcceptsOnlyItsOwn) {
    const std::string uri = library.add_track("a.wav", 0.1);
    const Bridge other(sp_bridge_create(error, sizeof error));
    EXPECT_EQ(sp_auth_login_with_credentials(other.get(), "guess", error, sizeof error), SP_FAILED);
    EXPECT_EQ(sp_connection_state(other.get()), SP_DISCONNECTED);
    EXPECT_EQ(sp_get_user_playlists(other.get(), error, sizeof error), nullptr);
    // A buffer of 8 holds seven characters and the terminating zero, so the reason is cut to "Not
    // log".
    EXPECT_EQ(sp_play_track(other.get(), uri.c_str(), error, 8), SP_FAILED);
    EXPECT_STREQ(error, "Not log");

    // What the fixture's own login yielded is enough for a second bridge, with no page to visit.
    EXPECT_EQ(sp_auth_login_with_credentials(other.get(), credentials, error, sizeof error), SP_OK);
    EXPECT_EQ(sp_play_track(other.get(), uri.c_str(), error, sizeof error), SP_OK);
    sp_logout(other.get());
    EXPECT_EQ(sp_connection_state(other.get()), SP_DISCONNECTED);
}

TEST_F(Sonder, ALoginHoldsItsPortUntilThePageItselfIsVisited) {
    const Bridge other(sp_bridge_create(error, sizeof error));
    char url[256]{};
    ASSERT_EQ(sp_auth_start_oauth(other.get(), kPort, url, sizeof url, error, sizeof error), SP_OK);
    // The fixture used this port too, but its login is finished; it is the waiting login of
    // `other` that holds the port now.
    EXPECT_EQ(sp_auth_start_oauth(bridge(), kPort, nullptr, 0, error, sizeof error), SP_FAILED);
    EXPECT_THAT(error, HasSubstr("5588"));

    // Browsers ask for such an icon on their own, so a request for another path must not complete
    // the login.
    EXPECT_THAT(visit_login_page(url + std::string("favicon.ico")), IsEmpty());
    EXPECT_EQ(sp_auth_poll_oauth(other.get(), nullptr, 0, error, sizeof error), SP_OAUTH_WAITING);

    // Logging out also ends a login that still waits: the poll reports failure and the page no
    // longer answers.
    sp_logout(other.get());
    EXPECT_EQ(sp_auth_poll_oauth(other.get(), nullptr, 0, error, sizeof error), SP_OAUTH_FAILED);
    EXPECT_THAT(visit_login_page(url), IsEmpty());
}

TEST_F(Sonder, ListsFoldersAsPlaylistsAndNamesTracksByTagOrFile) {
    // Two files in Road are playable. The broken one and the text file must not count as tracks,
    // and liked.wav lies at the top, in no playlist.
    library.add_track("Road/2 plain.wav", 0.5);
    make_clip(library.path() / "Road/1.ogg",
              {.video_seconds = 0,
               .options = "-metadata title=Tagged -metadata artist=Ann -metadata album=Dawn"});
    write_file(library.path() / "Road/broken.mp3", "not sound");
    write_file(library.path() / "Road/notes.txt", "not sound");
    library.add_track("liked.wav", 0.1);

    const CPtr<SpPlaylistResult, sp_playlist_result_free> lists(
        sp_get_user_playlists(bridge(), error, sizeof error));
    ASSERT_EQ(sp_playlist_result_count(lists.get()), 1);
    EXPECT_STREQ(sp_playlist_result_name(lists.get(), 0), "Road");
    EXPECT_EQ(sp_playlist_result_track_count(lists.get(), 0), 2);
    // An index past the end gives null.
    EXPECT_EQ(sp_playlist_result_name(lists.get(), 1), nullptr);

    const CPtr<SpPlaylistTracks, sp_playlist_tracks_free> tracks(sp_get_playlist_tracks(
        bridge(), sp_playlist_result_uri(lists.get(), 0), error, sizeof error));
    ASSERT_EQ(sp_playlist_tracks_count(tracks.get()), 2);
    // The order is that of the file names, 1.ogg before 2 plain.wav; by title, "2 plain" would
    // come first.
    EXPECT_STREQ(sp_playlist_tracks_track_name(tracks.get(), 0), "Tagged");
    EXPECT_STREQ(sp_playlist_tracks_artist(tracks.get(), 0), "Ann");
    EXPECT_STREQ(sp_playlist_tracks_track_name(tracks.get(), 1), "2 plain");
    EXPECT_EQ(sp_playlist_tracks_duration_ms(tracks.get(), 1), 500);

    // Words match in either order and case, here the album and the artist.
    EXPECT_THAT(search("dawn ANN"), ElementsAre("Tagged"));
    // An empty query matches all three tracks; skipping two leaves "2 plain" as the last.
    EXPECT_THAT(search("", 1, 2), ElementsAre("2 plain"));
    // A folder's name does not make its tracks match, but the library search below finds the
    // folder itself.
    EXPECT_THAT(search("road"), IsEmpty());
    EXPECT_THAT(names(sp_search_library(bridge(), "road", 50, error, sizeof error)),
                ElementsAre("Road"));
}

TEST_F(Sonder, WithoutAFolderTheLibraryIsEmpty) {
    const std::string file = library.path() / "a.wav";
    library.add_track("a.wav", 0.1);
    const ScopedEnv unset("SONDER_LIBRARY", std::nullopt);
    // Logs in anew, so that the bridge under test is one created without the variable.
    connect();
    EXPECT_THAT(search(""), IsEmpty());
    // Even the full path of a file that exists is refused when there is no library to hold it.
    EXPECT_EQ(play("spotify:track:" + file), SP_FAILED);
}

TEST_F(Sonder, RefusesWhatIsUnknownOrLeadsOutsideTheFolder) {
    const MusicLibrary outside;
    outside.add_track("secret.wav", 0.1);
    const std::string up = "../" + outside.path().filename().string();
    std::filesystem::create_directory_symlink(outside.path(), library.path() / "link");
    // A playlist script under a sound file's name: a player that judged by content would follow it
    // to the file outside.
    write_file(library.path() / "list.mp3", "ffconcat version 1.0\nfile link/secret.wav\n");

    // Three ways lead out: up through "..", by an absolute path, and through the link inside the
    // folder. An unknown kind of URI gets the same answer as a missing file.
    const std::pair<std::string, const char*> cases[] = {
        {"spotify:track:missing.wav", "Not in the library"},
        {"spotify:album:x", "Not in the library"},
        {"spotify:track:" + up + "/secret.wav", "Outside the library"},
        {"spotify:track:" + outside.path().string() + "/secret.wav", "Outside the library"},
        {"spotify:track:link/secret.wav", "Outside the library"},
        {"spotify:track:list.mp3", "Cannot play"},
    };
    for (const auto& [uri, reason] : cases) {
        EXPECT_EQ(play(uri), SP_FAILED) << uri;
        EXPECT_THAT(error, HasSubstr(reason)) << uri;
    }
    EXPECT_EQ(
        sp_get_playlist_tracks(bridge(), ("spotify:playlist:" + up).c_str(), error, sizeof error),
        nullptr);
    EXPECT_THAT(search("secret"), IsEmpty());
}

TEST_F(Sonder, PlaysAWholeTrackAtTheHostsRateAndTheSetVolume) {
    sp_set_volume(bridge(), 0.5F);
    // The ramp climbs from 0 to 0.8 in half a second; at half volume it should peak at 0.4.
    const std::string uri = library.add_track("ramp.wav", 0.5, 0, 0.8F);
    ASSERT_EQ(play(uri), SP_OK);
    ASSERT_TRUE(plays_to_the_end());

    const std::vector<float> samples = heard();
    ASSERT_NEAR(samples.size(), kSamplesPerSecond / 2, kSamplesPerSecond / 100);
    // 997 is prime, so the samples checked fall on each channel in turn.
    for (std::size_t i = 0; i < samples.size(); i += 997) {
        ASSERT_NEAR(samples[i], 0.4 * i / (kSamplesPerSecond / 2), 0.005) << i;
    }
    // After its end the track is still named and the position stays at its length, until sp_stop
    // clears both the name and the end mark.
    EXPECT_EQ(snapshot().track_uri, uri);
    EXPECT_FALSE(snapshot().playing);
    EXPECT_NEAR(sp_position_ms(bridge()), 500, 10);

    sp_stop(bridge());
    EXPECT_STREQ(snapshot().track_uri, "");
    EXPECT_FALSE(snapshot().track_ended);
}

TEST_F(Sonder, ASeekWhilePausedHoldsUntilPlaybackGoesOnFromThere) {
    // The level of this ramp tells the position: from 99.7 s on it is above 0.99, and what is
    // heard before the pause lies near 0.
    ASSERT_EQ(play(library.add_track("ramp.wav", 100, 0, 1)), SP_OK);
    ASSERT_TRUE(wait_until([&] { return sp_position_ms(bridge()) > 0; }));
    sp_pause(bridge());
    sp_seek(bridge(), 99'700);
    EXPECT_TRUE(snapshot().paused);
    // Waits for a change that must not come, so running into the limit is the success.
    EXPECT_FALSE(wait_until([&] { return sp_position_ms(bridge()) != 99'700; },
                            std::chrono::milliseconds(100)));

    sp_resume(bridge());
    ASSERT_TRUE(plays_to_the_end());
    const auto late = std::ranges::count_if(heard(), [](float sample) { return sample > 0.5F; });
    // Only the last 0.3 s can be that loud, so this counts what was played after the seek.
    EXPECT_NEAR(late, 0.3 * kSamplesPerSecond, 0.02 * kSamplesPerSecond);
}

TEST_F(Sonder, TakesCallsFromSeveralThreadsAtOnce) {
    const std::string uri = library.add_track("Mix/a.wav", 0.2);
    std::vector<std::jthread> threads(3);
    for (std::jthread& thread : threads) {
        thread = std::jthread([&] {
            for (int round = 0; round < 20; ++round) {
                EXPECT_EQ(sp_play_track(bridge(), uri.c_str(), nullptr, 0), SP_OK);
                EXPECT_THAT(names(sp_search(bridge(), "a", "track", 5, 0, nullptr, 0)),
                            ElementsAre("a"));
                // Runs up to 380 ms, past the end of the 200 ms track.
                sp_seek(bridge(), round * 20);
                sp_pause(bridge());
                sp_resume(bridge());
                snapshot();
            }
        });
    }
    // Destroying the threads joins them. Each pause is followed by a resume on the same thread, so
    // playback is not left paused.
    threads.clear();
    EXPECT_TRUE(plays_to_the_end());
}

}  // namespace
}  // namespace tindral::test
