/*
 * Plays streams and Spotify tracks through the whole plugin and judges by the sound in the mix,
 * the title and the queue. The fixture adds to Player a wait for silence, a measure of loudness
 * and a hand on the volume slider. A case usually starts with a queue or an open playlist, gives a
 * command, and then either waits for a title to be heard or lingers to show that nothing moved on.
 * Time is real here, so each loudness reading takes 1.7 seconds.
 */
#include "castway/plugin/player_fixture.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;

class Playback : public Player {
protected:
    /// "First" plays and "Second" is next.
    void start_with_a_queue() {
        site.add_page("First");
        site.add_page("Second");
        start();
        search("x");
        // "Second" is queued before "First" is activated, so activating an item has to leave what
        // is queued in place.
        host.user.select("Second");
        press({"A"});
        host.user.activate("First");
        ASSERT_TRUE(comes_to_play("First"));
    }

    /// The test takes sound faster than the bridge gives it, so a short gap proves nothing.
    bool falls_silent() {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last_heard = Clock::now();
        return until([&] {
            // A single nonzero sample starts the count again, so only 300 ms of unbroken zeros
            // pass for silence.
            if (!std::ranges::all_of(host.play(0.002), [](float sample) { return sample == 0; })) {
                last_heard = Clock::now();
            }
            return Clock::now() - last_heard > std::chrono::milliseconds(300);
        });
    }

    /// The peak of the mix, once what was queued before has played.
    float loudest() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point begun = Clock::now();
        float peak = 0;
        EXPECT_TRUE(until([&] {
            const std::vector<float> sound = host.play(0.002);
            const auto waited = Clock::now() - begun;
            // Sound is taken from the start, which drains the old samples, but only the half
            // second between 1.2 s and 1.7 s is measured.
            if (waited > std::chrono::milliseconds(1200)) {
                for (const float sample : sound) {
                    peak = std::max(peak, std::abs(sample));
                }
            }
            return waited > std::chrono::milliseconds(1700);
        }));
        return peak;
    }

    /// The volume's slider is the footer's last, whether or not the progress bar is shown.
    [[nodiscard]] testing::AssertionResult set_volume(float volume, const std::string& shown) {
        return testing::AssertionResult(until([&] {
                   const std::vector<const host::Node*> nodes = host.user.shown();
                   const auto sliders =
                       std::ranges::count(nodes, host::NodeKind::Slider, &host::Node::kind);
                   // The count is checked first because sliders - 1 would otherwise be no valid
                   // index. The slide is repeated on every pass until the label agrees.
                   return sliders > 0 && host.user.slide(sliders - 1, volume) &&
                          host.user.sees(shown);
               }))
               << shown;
    }

    /// The volume slider at 50% halves the amplitude of what plays.
    void expect_heard_as_set() {
        // Full volume is measured first as the reference, so the source's own loudness does not
        // matter: peaks of 0.4 and 0.2 give 0.5, and 0.47 to 0.53 passes. The floor of 0.05 keeps
        // near silence from counting as a reference.
        ASSERT_TRUE(set_volume(1, "Vol 100%"));
        const float full = loudest();
        ASSERT_TRUE(set_volume(0.5F, "Vol 50%"));
        const float half = loudest();
        EXPECT_GT(full, 0.05F);
        EXPECT_NEAR(half / full, 0.5F, 0.03F) << title();
    }
};

TEST_F(Playback, APastedUrlPlaysUnderItsOwnTitleAndTheQueueGoesOnOnlyAfterIt) {
    start_with_a_queue();
    // The space and the line break around the address have to be trimmed, since the title is
    // compared with the bare address.
    host.services.desktop->set_clipboard(" " + site.page_url("hang") + "\n");
    press({"V"});
    linger();
    EXPECT_EQ(title(), site.page_url("hang"));
    EXPECT_FALSE(host.user.sees("Channel of First"));
    EXPECT_FALSE(host.user.sees("Open a playlist or search")) << "something is on its way";
    EXPECT_TRUE(host.user.sees("From " + site.server.origin().substr(7)));

    paste(site.add_page("Pasted"));
    EXPECT_TRUE(comes_to_play("Pasted"));
    // The pasted stream plays without entering the queue, where "First" is still the current item.
    // When "Brief" ends, the queue therefore goes on to "Second" and not back to "First".
    EXPECT_THAT(queue(), ElementsAre("First", "Second"));

    paste(site.add_page("Brief", site.kShort));
    EXPECT_TRUE(comes_to_play("Second"));
}

TEST_F(Playback, PastingNoAddressSaysSoAndWhatToDo) {
    start();
    for (const auto& [text, notice] :
         {std::pair{"just words",
                    "The clipboard holds no web address. Copy one that begins with "
                    "http:// or https://."},
          {"", "The clipboard is empty. Copy the address of a video or stream first."}}) {
        paste(text);
        EXPECT_TRUE(host.notices.contains(notice)) << text;
        // The same text again, this time by key. The idle message after the loop shows that
        // neither way started anything.
        host.services.desktop->set_clipboard(text);
        press({"V"});
    }
    EXPECT_TRUE(host.user.sees("Open a playlist or search to start playback"));
}

TEST_F(Playback, NeitherPausingNorStoppingIsTheEndOfAnItem) {
    start_with_a_queue();
    // Nothing resumes between the two rounds, so the stop meets a paused item. Space afterwards
    // has to start "First" from Stopped.
    for (const auto& [action, status] :
         {std::pair{"pause_resume", "Paused"}, {"stop", "Stopped"}}) {
        act(action);
        linger();
        EXPECT_TRUE(host.user.sees(status));
        EXPECT_THAT(queue(), ElementsAre("First", "Second"));
    }
    press({"Space"});
    EXPECT_TRUE(comes_to_play("First"));
}

TEST_F(Playback, WaitingForASlowServerAfterAReloadIsNotTheEndOfAnItem) {
    start_with_a_queue();
    // Replaced only once "First" is playing, so the reload is what meets the stalling address. The
    // stream then has no sound to give, which must not be taken for its end.
    test::write_file(site.folder / "First.json",
                     R"({"formats":[{"url":")" + site.server.url("/vi/stall/tone") + R"("}]})");
    act("reload");
    ASSERT_TRUE(comes_to_show("Opening stream..."));
    linger();
    EXPECT_THAT(queue(), ElementsAre("First", "Second"));
}

TEST_F(Playback, ReloadingTwiceIsNotTheEndOfAnItem) {
    start_with_a_queue();
    // The second finds the first under way, and starts the stream over.
    host.actions.invoke("castway.reload");
    act("reload");
    EXPECT_TRUE(comes_to_play("First"));
    EXPECT_THAT(queue(), ElementsAre("First", "Second"));
}

TEST_F(Playback, AnEarlierStreamNeverComesBackUnderneathSpotify) {
    const std::string page = site.add_page("Film");
    // Two heights, 1080 and 720, give the quality switch something to change to.
    const auto format = [&](int height) {
        return sdk::format(R"({"url":"%s","vcodec":"h264","acodec":"aac","height":%d})",
                           site.sound_url(site.kLong).c_str(), height);
    };
    test::write_file(site.folder / "Film.json",
                     R"({"title":"Film","formats":[)" + format(1080) + "," + format(720) + "]}");
    start_in_playlist();
    paste(page);
    ASSERT_TRUE(comes_to_play("Film"));
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));

    // Both the key and the action ask for another quality while Spotify is playing. Once Space has
    // paused "One", any sound left could only be the stream's.
    press({"Q"});
    act("quality_cycle");
    EXPECT_EQ(title(), "One");
    press({"Space"});
    EXPECT_TRUE(falls_silent()) << "another quality woke the stream";

    // The reverse: "One" resumes, the reload brings "Film" back, and pausing that must leave no
    // Spotify sound underneath.
    press({"Space"});
    act("reload");
    ASSERT_TRUE(comes_to_play("Film"));
    press({"Space"});
    EXPECT_TRUE(falls_silent()) << "Spotify played on";
}

TEST_F(Playback, TheLateAnswerToAResolveThatWasSupersededIsDropped) {
    // It takes its time over "Slow", and a request to stop does not hurry it.
    const std::filesystem::path slow = site.folder / "slow";
    // The loop leaves the last argument in target. An address ending in "=Slow" writes "begun"
    // beside the script and sleeps five seconds; then, as for any other target, the site's own
    // yt-dlp takes over with the same arguments. So "Slow" does get a proper answer, only too
    // late.
    const std::filesystem::path program =
        test::write_script(slow / "yt-dlp",
                           "trap '' TERM\nfor target; do :; done\n"
                           "case $target in *=Slow) : >\"${0%/*}/begun\"; sleep 5 ;; esac\nexec '" +
                               (site.folder / "yt-dlp").string() + "' \"$@\"");
    site.add_page("Slow");
    start(sdk::format(R"({"yt_dlp_path":"%s"})", program.c_str()).c_str());
    paste(site.page_url("Slow"));
    // "Slow" must be under way before "Fast" replaces it, or there would be no late answer to
    // drop.
    ASSERT_TRUE(until([&] { return exists(slow / "begun"); }));
    paste(site.add_page("Fast"));
    ASSERT_TRUE(comes_to_play("Fast"));
    // Generation 1 is the resolve of "Slow" and 2 that of "Fast". Lingering proves something only
    // after the late answer has come in.
    ASSERT_TRUE(until([&] {
        return host.log.contains(
            "[resolver] Dropping stale completion: session 1 gen 1 (current 2)");
    }));
    linger();
    EXPECT_TRUE(host.user.sees("Playing"));
    EXPECT_TRUE(comes_to_play("Fast"));
}

TEST_F(Playback, APastedUrlSilencesSpotify) {
    start_in_playlist();
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));
    // This address never gets as far as sound, so the silence is Spotify's doing and not a gap
    // between two sources.
    paste(site.page_url("hang"));
    EXPECT_TRUE(falls_silent());
    EXPECT_EQ(title(), site.page_url("hang"));
}

TEST_F(Playback, PreviousWalksUpTheOpenPlaylistAndNextComesBackDown) {
    start_in_playlist();
    // The playlist runs One, Three, Two. From "Two" the first P goes up to "Three" and the next to
    // "One", where another has nowhere to go. The queue then holds "One", the two walked back
    // over, and last the "Three" queued by hand.
    host.user.select("Three");
    press({"A"});
    host.user.activate("Two");
    press({"P"});
    EXPECT_TRUE(comes_to_play("Three"));
    press({"P", "P"});
    EXPECT_TRUE(comes_to_play("One"));
    EXPECT_THAT(queue(), ElementsAre("One", "Three", "Two", "Three"));
    EXPECT_EQ(shown(host::NodeKind::List, 1).selected, 0);
}

TEST_F(Playback, ATrackThatEndsLeadsOnThroughThePlaylistAndFromSpotifyToAStream) {
    start_in_playlist();
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));
    press({"Space"});
    linger();
    EXPECT_THAT(queue(), ElementsAre("One"));
    // Slider 0 is the progress bar; taking it to 1 ends the 60-second track without waiting for
    // it.
    host.user.slide(0, 1);
    press({"Space"});
    ASSERT_TRUE(comes_to_play("Three"));

    site.add_page("Brief", site.kShort);
    search("x");
    host.user.select("Brief");
    // "Brief" is queued twice. An empty queue alone would not show that both were played, so the
    // log must also show a second resolve.
    press({"A", "A", "Escape"});
    host.user.slide(0, 1);
    EXPECT_TRUE(until([&] { return queue().empty(); }));
    EXPECT_TRUE(host.log.contains("Resolving (gen 2)")) << "the second stream never began";
}

TEST_F(Playback, RepeatOneStartsATrackAgainAndSoDoesPlayAfterItsEnd) {
    start_in_playlist();
    host.user.activate("Two");
    ASSERT_TRUE(comes_to_play("Two"));
    // "Two" is the playlist's last track, so nothing follows it and the queue empties.
    host.user.slide(0, 1);
    ASSERT_TRUE(until([&] { return queue().empty(); }));
    press({"Space"});
    EXPECT_TRUE(comes_to_show(kFirstSeconds));

    // R twice reaches repeat-one. Space pauses, which lets the slider rest at the end, "1:00 /
    // 1:00", until the next Space lets the track run out and begin again.
    press({"P", "R", "R", "Space"});
    host.user.slide(0, 1);
    ASSERT_TRUE(comes_to_show("1:00 / 1:00"));
    press({"Space"});
    EXPECT_TRUE(comes_to_show(kFirstSeconds));
    EXPECT_THAT(queue(), ElementsAre("Two"));
}

TEST_F(Playback, ClosingThePanelThatPlaysSpotifyStopsIt) {
    start_in_playlist();
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));
    host.user.close("Castway");
    EXPECT_TRUE(falls_silent());
}

TEST_F(Playback, APanelListsWhatAnotherHasQueued) {
    start_in_playlist();
    // Noted before the second panel opens, so that focus can return to this one for queueing.
    const int first_panel = host.widgets.focused_window();
    act("open_panel");
    press({"B", "Tab"});
    host.widgets.focus_window(first_panel);
    host.run_frames();
    host.user.select("Two");
    press({"A"});
    EXPECT_TRUE(host.user.sees("Next up: 1"));
}

TEST_F(Playback, TheVolumeIsHeardAsSetFromSpotifyAndFromAStream) {
    start_in_playlist();
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));
    expect_heard_as_set();

    paste(site.add_page("Tone"));
    ASSERT_TRUE(comes_to_play("Tone"));
    expect_heard_as_set();
    // The master volume carries the setting. Had the stream applied it as well, the peak would
    // have fallen to 0.5 * 0.5 = 0.25 of full, and the check above would fail.
    EXPECT_FLOAT_EQ(host.mixer.master_volume(), 0.5F);
}

TEST_F(Playback, APanelBroughtBackAtTheNextStartIsHeardAtItsVolume) {
    start();
    paste(site.add_page("Tone"));
    ASSERT_TRUE(comes_to_play("Tone"));
    ASSERT_TRUE(set_volume(1, "Vol 100%"));
    const float full = loudest();
    ASSERT_TRUE(set_volume(0.5F, "Vol 50%"));

    // Nothing is pasted after the restart: the saved panel itself has to bring back "Tone" and its
    // volume. Loudness is measured too, as the label could read 50% while the sound is at full.
    host.stop(*plugin);
    host.start(*plugin);
    ASSERT_TRUE(comes_to_play("Tone"));
    ASSERT_TRUE(comes_to_show("Vol 50%"));
    EXPECT_NEAR(loudest() / full, 0.5F, 0.03F);
}

TEST_F(Playback, WithoutAMasterVolumeTheStreamTakesThePanelsVolume) {
    // Cleared before start, so the plugin never sees the function and the halving has to happen in
    // the stream.
    host.api.audio_set_master_volume = nullptr;
    start();
    paste(site.add_page("Tone"));
    ASSERT_TRUE(comes_to_play("Tone"));
    expect_heard_as_set();
}

}  // namespace
}  // namespace tindral::plugin::castway
