/*
 * Drives the whole program with the player plugin in it, through keys, clicks, actions and the
 * clipboard, and judges by the widgets, the log, the screen and the sound in the mix. A local site
 * plays the part of the web services, and TEST_SITE leads the loopback plugin to it. Each effect
 * arrives some time after its command, so the tests wait for a text or a sound before they go on.
 * Tests that call start() twice check what the settings and the saved pane bring back.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <optional>

#include "base/files.hpp"
#include "support/clips.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"
#include "support/music_library.hpp"
#include "support/private_keyring.hpp"
#include "support/programs.hpp"
#include "support/streaming_site.hpp"

namespace tindral::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The hint in the search field, by which the tests find it to type into.
constexpr const char* kSearchField = "Search videos, tracks, or live...";

class Castway : public testing::Test {
protected:
    void start(const char* library_name = "castway_loopback",
               std::vector<std::string> environment = {}) {
        // The old process must be gone before the new one starts, because both use the same home
        // and the new one reads what the old one saved.
        host.reset();
        environment.push_back("TEST_SITE=" + site.server.origin());
        host.emplace(HostProcess::Options{{library_name}, environment});
    }

    static std::filesystem::path config_file() {
        return *user_config_dir() / "plugins/castway/config.json";
    }

    void run(std::initializer_list<Json::array_t> commands) {
        for (const Json::array_t& command : commands) {
            EXPECT_TRUE(host->run(command)) << dump_json(command);
        }
    }
    void act(const std::string& action) { run({{"action", "castway." + action}}); }
    void press(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            run({{"key", key}});
        }
    }
    void paste(const std::string& url) {
        run({{"clipboard", url}});
        act("open_url_clipboard");
    }

    // The log comes as JSON text, so a quote inside a message appears here with a backslash before
    // it.
    std::string log() { return dump_json(host->dump()["log"]); }
    // Sound starts and stops with a delay, so each try runs the action again and looks at the last
    // line only. If another message gets in after the answer, the next try settles it. The action
    // exists only in the loopback plugin, so tests that start "castway" cannot use this.
    bool comes_to_hear(const std::string& what) {
        return wait_until([&] {
            run({{"action", "test.listen"}});
            const Json lines = array_member(host->dump(), "log");
            return !lines.empty() && lines.back() == "[info] test: " + what;
        });
    }

    void search_for_all() {
        press({"/"});
        run({{"type", kSearchField, "x"}});
        press({"Enter"});
    }

    /// Starts again with the same home, where the panel shows `text` and plays nothing.
    void restart_expecting_silence(const std::string& text) {
        start();
        ASSERT_TRUE(host->comes_to_show(text));
        // Gives a stream that is wrongly resumed a second to betray itself; a check made at once
        // could pass too early.
        run({{"wait", 1}});
        EXPECT_THAT(log(), Not(HasSubstr("URL set")));
        EXPECT_TRUE(comes_to_hear("silence"));
    }

    /// The middle of the picture, and a point near its left edge, in a panel with its sidebar.
    Rgba picture_at(double share_of_width) {
        const Image window = host->screenshot();
        const int panel_width = host->dump()["panels"][0]["width"];
        const int picture_width = panel_width - 250;
        // The panel touches the window's right edge and its sidebar takes 250 pixels on the left,
        // so the point is counted from the right. In a panel 1000 wide the picture has 750, and a
        // share of 0.5 lies 375 pixels from the edge.
        return pixel(window, window.width - static_cast<int>(picture_width * (1 - share_of_width)),
                     window.height / 2);
    }

    // Members are destroyed in reverse order, so the program ends before the site and the library
    // it talks to.
    StreamingSite site;
    MusicLibrary library;
    std::optional<HostProcess> host;
};

TEST_F(Castway, AUrlFromTheClipboardPlaysThroughTheRealYtDlp) {
    // Takes away the site's own script of that name, so that the installed program does the work.
    remove(site.folder / "yt-dlp");
    // The hue turns by 60 degrees a second, so the middle of the picture keeps changing, and 90
    // seconds are meant to outlast all the steps below.
    run_ffmpeg(site.folder / "film.mp4",
               "-f lavfi -i color=red:s=64x48:r=10:d=90,hue=h=60*t -f lavfi -i sine=d=90:r=8000 "
               "-preset ultrafast");
    start();
    paste(site.server.url("/film.mp4"));
    ASSERT_TRUE(host->comes_to_show("Playing"));
    EXPECT_TRUE(comes_to_hear("sound"));
    // One change could be just the first picture taking the place of an empty panel; a second one
    // shows that the film is moving.
    for (int change = 0; change < 2; ++change) {
        const Rgba before = picture_at(0.5);
        EXPECT_TRUE(wait_until([&] { return picture_at(0.5) != before; }))
            << "the picture stands still";
    }

    press({"Space"});
    EXPECT_TRUE(host->shows("Paused"));
    EXPECT_TRUE(comes_to_hear("silence"));
    // Two screenshots taken one after the other must agree, as a paused film stands still.
    EXPECT_EQ(picture_at(0.5), picture_at(0.5));
    act("pause_resume");
    EXPECT_TRUE(comes_to_hear("sound"));

    press({"M"});
    EXPECT_TRUE(comes_to_hear("silence"));
    // Moving the volume also ends the muting. With an item loaded, the volume is the slider at
    // index 1; with nothing loaded it is at index 0, as in the tests of the settings.
    run({{"slide", 1, 0.8}});
    EXPECT_TRUE(host->shows("Vol 80%"));
    EXPECT_TRUE(comes_to_hear("sound"));
    act("quality_cycle");
    EXPECT_TRUE(host->shows("1080p"));

    act("stop");
    EXPECT_TRUE(host->shows("Stopped"));
    EXPECT_TRUE(comes_to_hear("silence"));
    // A stopped item is still remembered, so it can be loaded again without a new address.
    act("reload");
    EXPECT_TRUE(comes_to_hear("sound"));
}

// The host draws the picture only when it changes. Painting the window in every frame costs whole
// cores where OpenGL is done in software; an idle window, a few hundredths of one.
TEST_F(Castway, AnEndedClipLeftOnViewCostsNextToNothing) {
    remove(site.folder / "yt-dlp");
    make_clip(site.folder / "clip.mp4", {.video_seconds = 2, .audio_seconds = 2});
    start();
    act("open_panel");
    paste(site.server.url("/clip.mp4"));
    ASSERT_TRUE(host->comes_to_show("Playing"));
    // Nobody stops the clip: it runs out after its 2 seconds, and that is the state to be
    // measured.
    ASSERT_TRUE(host->comes_to_show("Stopped"));

    const auto begun = std::chrono::steady_clock::now();
    const double cpu = host->cpu_seconds();
    run({{"wait", 1.5}});
    // The command takes somewhat longer than the wait it asks for, so the CPU time is divided by
    // the time that really passed. For example, 0.3 CPU seconds in 1.5 seconds are 0.2 cores,
    // which is within the limit.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begun;
    EXPECT_LT((host->cpu_seconds() - cpu) / took.count(), 0.5) << "cores";
}

TEST_F(Castway, SearchRowsHaveArtworkAndPlayOneAfterAnother) {
    site.add_page("Long");
    site.add_page("Brief", site.kShort);
    start();
    act("open_panel");
    press({"/"});
    run({{"type", kSearchField, "tones"}});
    press({"Enter"});
    ASSERT_TRUE(host->comes_to_show("2 results"));
    EXPECT_TRUE(wait_until([&] {
        const auto lists = find_widgets(host->dump(), [](const Json& widget) {
            return member_or(widget, "kind", "") == "list";
        });
        // The rows appear before their pictures, so both images are waited for. The results are
        // the last list in the dump.
        return lists.back()["rows"][0]["image"] == true && lists.back()["rows"][1]["image"] == true;
    }));

    run({{"select", "Long"}});
    // Queues "Long", moves down to "Brief" and plays that at once. When the short clip ends, the
    // queue has to bring on "Long" without another key.
    press({"A", "Down", "Enter"});
    ASSERT_TRUE(host->comes_to_show("Channel of Long"));
    EXPECT_TRUE(wait_until([&] { return picture_at(0.5) == Rgba{0xFF, 0x80, 0x10}; }));
    EXPECT_EQ(picture_at(0.06), (Rgba{0x3A, 0x1A, 0x1A}));
    // By now "Long" is on the screen, so only the log can tell that "Brief" was played before it.
    EXPECT_THAT(log(), HasSubstr(R"(Playback started: \"Brief\")"));

    press({"R", "S", "N"});
    EXPECT_TRUE(host->shows("YouTube  Shuffle On  Repeat All  auto"));
    // "Long" has been resolved once already; the generation number tells this new run from the
    // first.
    EXPECT_TRUE(host->wait_for("Resolving (gen 4): " + site.page_url("Long")));
}

TEST_F(Castway, SpotifyConnectsAndPlaysAPlaylist) {
    // The lengths are in seconds and come back below as 1:40 and 1:20.
    library.add_track("Road/One.wav", 100);
    library.add_track("Road/Two.wav", 80);
    start();
    act("open_panel");
    run({{"select", "Spotify"}, {"click", "Connect Spotify"}});
    // The program hands the login address to a browser. The site records that address, and the
    // test visits it in the browser's place to complete the login.
    ASSERT_TRUE(wait_until([&] { return !site.opened_url().empty(); }));
    visit_login_page(site.opened_url());
    ASSERT_TRUE(host->wait_for("Connected and ready"));
    ASSERT_TRUE(host->comes_to_show("2 tracks"));
    EXPECT_FALSE(host->shows("Connect Spotify"));

    run({{"activate", "Road"}});
    ASSERT_TRUE(host->comes_to_show("1:40"));
    run({{"activate", "One"}});
    EXPECT_TRUE(comes_to_hear("sound"));
    // Playback is paused before the slider moves, so the position stays at half of 100 seconds,
    // 0:50, while the test looks for it.
    run({{"click", "Play/Pause"}, {"slide", 0, 0.5}});
    EXPECT_TRUE(host->comes_to_show("0:50 / 1:40"));
    EXPECT_TRUE(comes_to_hear("silence"));
    // The next track starts playing although the one before it was paused.
    run({{"click", "Next"}});
    EXPECT_TRUE(host->comes_to_show(" / 1:20"));
    EXPECT_TRUE(comes_to_hear("sound"));
}

TEST_F(Castway, EachOfTheActionsDoesItsJob) {
    // The answer that the site gives when the plugin asks for a Twitch token.
    write_file(site.folder / "oauth2/token", R"({"access_token":"t-fetched"})");
    const std::string page = site.add_page("Song");
    // The order matters, for each step builds on the state left by those before it. Fetching a
    // token fails until a client id is stored, clearing the same credential a second time fails,
    // and a second login finds the first still under way.
    const struct {
        const char* action;
        std::string clipboard;
        const char* result;
    } steps[] = {
        {"status", "",
         "Credentials: YouTube=not set, Twitch(id=not set,token=not set), SoundCloud=not set"},
        {"open_url_clipboard", " \n", "clipboard is empty"},
        {"open_url_clipboard", "see https://x", "clipboard text is not a URL"},
        {"open_panel", "", "Created panel"},
        {"open_url_clipboard", page, "Playing"},
        {"pause_resume", "", "Paused"},
        {"quality_cycle", "", "auto -> 1080p"},
        {"stop", "", "Stopped"},
        {"reload", "", "Resolving (gen 2)"},
        {"search_open", "", "Type a query and press Enter"},
        {"search_provider_cycle", "", "YouTube"},
        {"search_live_only_toggle", "", "Live Only"},
        {"search_close", "", "Playing"},
        {"queue_status", "", "Queue: 0 upcoming"},
        {"set_youtube_api_key", "''", "set_youtube_api_key: clipboard is empty or whitespace-only"},
        {"set_youtube_api_key", "s3cret", "Credential stored: youtube_api_key."},
        {"set_soundcloud_client_id", "s3cret", "Credential stored: soundcloud_client_id."},
        {"fetch_twitch_app_token", "s3cret", "twitch_client_id not in vault"},
        {"set_twitch_client_id", " \"s3cret-id\"\n", "Credential stored: twitch_client_id."},
        {"set_twitch_app_access_token", "s3cret", "Credential stored: twitch_app_access_token."},
        {"clear_twitch_app_access_token", "", "Credential cleared: twitch_app_access_token."},
        {"credentials_status", "", "client_id=configured, app_token=not set (provider: not ready)"},
        {"fetch_twitch_app_token", "'s3cret\"", "Twitch app access token stored."},
        {"credentials_status", "", "client_id=configured, app_token=configured (provider: ready)"},
        {"clear_youtube_api_key", "", "Credential cleared: youtube_api_key."},
        {"clear_twitch_client_id", "", "Credential cleared: twitch_client_id."},
        {"clear_soundcloud_client_id", "", "Credential cleared: soundcloud_client_id."},
        {"clear_soundcloud_client_id", "", "Failed to clear soundcloud_client_id"},
        {"spotify_login_status", "", "Spotify: disconnected"},
        {"spotify_login", "", "Opened browser for Spotify login"},
        {"spotify_login", "", "Spotify OAuth flow already in progress"},
        {"spotify_logout", "", "Spotify credentials cleared"},
    };
    start();
    for (const auto& step : steps) {
        // The clipboard is set for each step, also to an empty text, so that nothing is left over
        // from the step before.
        run({{"clipboard", step.clipboard}});
        act(step.action);
        // Later steps rely on this one, so the first failure ends the test and names the action.
        ASSERT_TRUE(host->wait_for(step.result)) << step.action;
    }
    EXPECT_EQ(find_widgets(host->dump(),
                           [](const Json& widget) { return member_or(widget, "checked", false); })
                  .size(),
              1U);
    // Each secret pasted above contains this word, so one search covers them all.
    EXPECT_THAT(log(), Not(HasSubstr("s3cret")));
    // Quotes around a pasted secret are removed only if they match. The id loses its pair, while
    // 's3cret" keeps both and reaches the server encoded as %27 and %22.
    EXPECT_THAT(site.server.requests(),
                testing::Contains(testing::Field(
                    &httplib::Request::body,
                    testing::StartsWith("client_id=s3cret-id&client_secret=%27s3cret%22&"))));
}

TEST_F(Castway, ANarrowPanelLosesItsSidebarAndIsWorkedFromTheKeyboard) {
    site.add_page("First");
    site.add_page("Second");
    start();
    act("open_panel");
    EXPECT_TRUE(host->shows("PROVIDERS"));
    // Resizes the real window from outside, as a user would. The sidebar's heading must then
    // disappear.
    run_tool(site.folder.path(), "xdotool search --name Tindral windowsize 900 600");
    ASSERT_TRUE(wait_until([&] { return !host->shows("PROVIDERS"); }));

    // With no list open, the arrows change the volume: two steps down and one up give the 95%
    // expected below. Q moves the quality on to 1080p, and Ctrl+K opens the search.
    press({"Down", "Down", "Up", "Q", "Ctrl+K"});
    run({{"type", kSearchField, "x"}, {"key", "Enter"}});
    ASSERT_TRUE(host->comes_to_show("2 results"));
    run({{"select", "First"}, {"clipboard", "no address"}});
    // A queues the selected row: "First" twice, then "Second" after Down, which makes 3 in the
    // queue. D removes one "First", leaving 2, and Enter starts the other, leaving 1. N and P then
    // go to "Second" and back.
    const std::pair<const char*, const char*> steps[] = {
        {"A", "Vol 95%"},
        {"A", "Idle  1080p"},
        {"Down", "2 results"},
        {"A", "2 results"},
        {"L", "2 results"},
        {"Escape", "No media playing"},
        {"Tab", "Queue is empty  Next up: 3"},
        {"D", "Next up: 2"},
        {"Enter", "Now playing: First  Next up: 1"},
        {"N", "Now playing: Second"},
        {"P", "Now playing: First"},
        {"Escape", "Playing"},
        {"V", "Channel of First"},
    };
    for (const auto& [key, result] : steps) {
        press({key});
        // Each key acts on what the one before it left behind, so going on after a failure would
        // only add misleading ones.
        ASSERT_TRUE(host->comes_to_show(result)) << key;
    }
    EXPECT_THAT(log(), HasSubstr("Clipboard text is not a URL, ignoring"));
}

TEST_F(Castway, TwoPanelsPlayApartAndCloseWhileResolvingOrPlaying) {
    start();
    paste(site.add_page("Song"));
    ASSERT_TRUE(comes_to_hear("sound"));
    act("open_panel");
    paste(site.page_url("hang"));
    // Waits until the resolver's process is really running, so that the panel is closed in the
    // middle of its work.
    ASSERT_TRUE(wait_until([&] { return !site.hanging_runs().empty(); }));
    EXPECT_TRUE(host->shows("Resolving media..."));
    EXPECT_TRUE(host->shows("Playing"));

    // Both panels have the same title. The first close takes the newer one, which is still
    // resolving, and must leave the older one playing; the second close ends the sound.
    run({{"close", "Castway"}});
    EXPECT_TRUE(host->wait_for("[resolver] Dropping completion for destroyed session 2"));
    EXPECT_TRUE(comes_to_hear("sound"));
    run({{"close", "Castway"}});
    EXPECT_TRUE(comes_to_hear("silence"));
}

TEST_F(Castway, SettingsCredentialsAndThePaneOutliveARestart) {
    // Both starts get this keyring's variable, so the second one finds the credentials that the
    // first one stored.
    const PrivateKeyring keyring;
    write_file(config_file(), R"({"soundcloud_client_id":"s3cret","default_quality":"720p"})");
    site.add_page("First");
    site.add_page("Second");
    start("castway_loopback", {keyring.variable()});
    act("open_panel");
    // Nothing is loaded yet, so index 0 is the volume slider here.
    run({{"click", "Twitch"}, {"slide", 0, 0.4}, {"type", kSearchField, "x"}, {"key", "Enter"}});
    ASSERT_TRUE(host->comes_to_show("2 results"));
    // Sets up what has to come back: "Second" in the queue, "First" playing, Repeat All, and the
    // sidebar closed.
    run({{"select", "Second"}, {"key", "A"}, {"activate", "First"}, {"key", "R"}, {"key", "B"}});

    start("castway_loopback", {keyring.variable()});
    // The whole file is compared. The client id must be gone from it, having moved to the vault as
    // the next check shows, while the quality set by hand stays.
    EXPECT_EQ(
        read_file(config_file()),
        R"({"default_quality":"720p","master_volume":0.4,"sidebar_open":false,"browse_provider":"Twitch"})");
    EXPECT_TRUE(host->wait_for("SoundCloud search: API provider registered (vault)"));
    EXPECT_TRUE(comes_to_hear("sound"));
    // The wish for 720p is kept, but playback falls back to auto for a stream that does not offer
    // it.
    EXPECT_TRUE(host->shows("Repeat All  auto (no 720p)")) << "the stream has no 720p";
    EXPECT_TRUE(host->shows("Vol 40%"));
    press({"Tab"});
    EXPECT_TRUE(host->shows("Now playing: First  Next up: 1"));
}

TEST_F(Castway, ARestartLeavesAStoppedItemStopped) {
    site.add_page("First");
    start();
    act("open_panel");
    search_for_all();
    run({{"activate", "First"}});
    ASSERT_TRUE(comes_to_hear("sound"));
    // Sound came first, so the stop is a choice about a playing item, and the restart has to
    // respect it by showing the item without loading it.
    act("stop");
    ASSERT_TRUE(host->comes_to_show("Stopped"));
    restart_expecting_silence("First");
}

TEST_F(Castway, ARestartDoesNotPlayAFinishedQueueAgain) {
    site.add_page("Brief", site.kShort);
    start();
    act("open_panel");
    search_for_all();
    run({{"activate", "Brief"}});
    // The end must come from the stream itself. Stopping by hand would leave an item to show,
    // whereas a finished queue comes back empty.
    ASSERT_TRUE(host->wait_for("Playback ended (end of stream)"));
    restart_expecting_silence("No media playing");
}

TEST_F(Castway, ARestartDoesNotWakeAStreamThatSpotifySilenced) {
    library.add_track("Road/One.wav", 100);
    start();
    paste(site.add_page("Song"));
    ASSERT_TRUE(comes_to_hear("sound"));
    // The stream is still playing here; starting the Spotify track below is what silences it. Two
    // sources then have something to resume, and neither may do so after the restart.
    run({{"select", "Spotify"}, {"click", "Connect Spotify"}});
    ASSERT_TRUE(wait_until([&] { return !site.opened_url().empty(); }));
    visit_login_page(site.opened_url());
    ASSERT_TRUE(host->comes_to_show("1 tracks"));
    run({{"activate", "Road"}});
    ASSERT_TRUE(host->comes_to_show("1:40"));
    run({{"activate", "One"}});
    // A bare "1:40" already stands in the track's row. With the slash before it, the text belongs
    // to the position display, so the track has really been taken up.
    ASSERT_TRUE(host->comes_to_show(" / 1:40"));
    restart_expecting_silence("One");
}

TEST_F(Castway, AMutedPlayerComesBackAtTheVolumeThatWasSet) {
    start();
    paste(site.add_page("Song"));
    ASSERT_TRUE(comes_to_hear("sound"));
    run({{"slide", 1, 0.6}});
    ASSERT_TRUE(host->comes_to_show("Vol 60%"));
    press({"M"});
    ASSERT_TRUE(host->comes_to_show("Muted"));

    // Muting does not last over a restart, but the volume from before it does: the player comes
    // back audible at 60% and not at zero.
    start();
    EXPECT_TRUE(host->comes_to_show("Vol 60%"));
    EXPECT_TRUE(comes_to_hear("sound"));
    press({"M"});
    EXPECT_TRUE(comes_to_hear("silence"));
    // Muting once and then again shows that 60% is also the level to return to, not merely the one
    // displayed.
    press({"M"});
    EXPECT_TRUE(host->comes_to_show("Vol 60%"));
    EXPECT_TRUE(comes_to_hear("sound"));
}

TEST_F(Castway, AnEscapedYtDlpPathOutlivesARewriteOfTheSettings) {
    // Links in the temporary path are resolved first, so that the path can be compared with the
    // one the program reports.
    const std::filesystem::path program =
        std::filesystem::weakly_canonical(site.folder.path()) / "J\u00f6rg/yt-dlp";
    std::filesystem::create_directories(program.parent_path());
    write_script(program, "exec \"" + (site.folder / "yt-dlp").string() + "\" \"$@\"");
    // In this raw string the backslash stays, so the file holds the JSON escape of the letter,
    // while the folder's name on disk has the letter itself.
    const std::string escaped =
        program.parent_path().parent_path().string() + R"(/J\u00f6rg/yt-dlp)";
    write_file(config_file(), R"({"yt_dlp_path":")" + escaped + R"("})");

    start();
    act("status");
    EXPECT_TRUE(host->wait_for("yt-dlp status: found at " + program.string()));
    act("open_panel");
    // Changing the volume makes the program write its settings again, and with them the path that
    // it has read.
    run({{"slide", 0, 0.5}});
    ASSERT_TRUE(host->comes_to_show("Vol 50%"));

    start();
    act("status");
    EXPECT_TRUE(host->wait_for("yt-dlp status: found at " + program.string()));
    // The program is ended before the file is read, so that its last write is included. The path
    // must still be spelled with the escape and not with the letter or a doubled backslash.
    host.reset();
    EXPECT_THAT(*read_file(config_file()), HasSubstr(R"("yt_dlp_path":")" + escaped + '"'));
}

TEST_F(Castway, SaysWhatIsMissingAndStillOpens) {
    // Uses the plugin as it is, without the test site, and a PATH on which no program can be
    // found.
    start("castway", {"PATH=/nowhere"});
    paste(site.page_url("any"));
    EXPECT_TRUE(host->shows("yt-dlp not found"));
    act("status");
    for (const char* line : {"yt-dlp status: not available",
                             "YouTube search disabled: no API key and yt-dlp not found",
                             "Twitch search disabled: client_id=not set, app_access_token=not set",
                             "SoundCloud search disabled", "run castway.spotify_login"}) {
        EXPECT_THAT(log(), HasSubstr(line));
    }
}

TEST_F(Castway, SaysThatTheVaultFailsAndKeepsWhatItCouldNotStore) {
    const PrivateKeyring keyring;
    write_file(config_file(),
               R"({"youtube_api_key":"a","twitch_client_id":"b","soundcloud_client_id":"c"})");
    start("castway", {keyring.variable()});
    // The first run has a working vault and moves all three credentials out of the settings, so
    // the second run has something in the vault that it fails to load.
    ASSERT_TRUE(host->wait_for("Scrubbed 3 legacy"));
    host.reset();

    write_file(config_file(), R"({"twitch_app_access_token":"stuck"})");
    // Locked only between the runs: the stored credentials are there but cannot be read, and the
    // new token cannot be stored.
    ASSERT_TRUE(keyring.lock());
    start("castway", {keyring.variable()});
    act("open_panel");
    act("credentials_status");
    press({"M"});
    for (const char* line : {"Plaintext retained", "using yt-dlp fallback",
                             "Twitch search: vault error loading client_id",
                             "SoundCloud search: vault error", "YouTube: vault error: "}) {
        EXPECT_THAT(log(), HasSubstr(line));
    }
    host.reset();
    // The plain text is the only copy of the token while the vault refuses it, so removing it from
    // the file would lose it.
    EXPECT_THAT(*read_file(config_file()), HasSubstr("stuck"));
}

TEST_F(Castway, QuitsCleanlyAmidASearchADownloadAndPlayback) {
    start();
    paste(site.add_page("stall"));
    ASSERT_TRUE(comes_to_hear("sound"));
    run({{"type", kSearchField, "hang"}, {"key", "Enter"}});
    ASSERT_TRUE(wait_until([&] { return !site.hanging_runs().empty(); }));

    run({{"quit"}});
    // Signal 0 is not delivered but only tests whether the process exists. A failure means that
    // the search's child process is gone and was not left behind by the quitting program.
    EXPECT_TRUE(wait_until([&] { return kill(site.hanging_runs().front(), 0) != 0; }));
    // The held download is let go only after that check, and the program must then still end with
    // code 0.
    site.release_pictures();
    EXPECT_TRUE(host->end_with(0).succeeded());
}

}  // namespace
}  // namespace tindral::test
