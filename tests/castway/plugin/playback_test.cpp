#include "castway/plugin/player_fixture.hpp"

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
        host.user.select("Second");
        press({"A"});
        host.user.activate("First");
        ASSERT_TRUE(comes_to_play("First"));
    }

    bool falls_silent() {
        return until([&] { return std::ranges::count(host.play(0.01), 0.0F) == 960; });
    }
};

TEST_F(Playback, APastedUrlPlaysUnderItsOwnTitleAndTheQueueGoesOnOnlyAfterIt) {
    start_with_a_queue();
    host.services.desktop->set_clipboard(" " + site.page_url("hang") + "\n");
    press({"V"});
    linger();
    EXPECT_EQ(title(), site.page_url("hang"));
    EXPECT_FALSE(host.user.sees("Channel of First"));

    paste(site.add_page("Pasted"));
    EXPECT_TRUE(comes_to_play("Pasted"));
    EXPECT_THAT(queue(), ElementsAre("First", "Second"));

    paste(site.add_page("Brief", site.kShort));
    EXPECT_TRUE(comes_to_play("Second"));
}

TEST_F(Playback, NeitherPausingNorStoppingIsTheEndOfAnItem) {
    start_with_a_queue();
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
    test::write_file(site.folder / "First.json",
                     R"({"formats":[{"url":")" + site.server.url("/vi/stall/tone") + R"("}]})");
    act("reload");
    ASSERT_TRUE(comes_to_show("Opening stream..."));
    linger();
    EXPECT_THAT(queue(), ElementsAre("First", "Second"));
}

TEST_F(Playback, APastedUrlSilencesSpotify) {
    start_in_playlist();
    host.user.activate("One");
    ASSERT_TRUE(comes_to_play("One"));
    paste(site.page_url("hang"));
    EXPECT_TRUE(falls_silent());
    EXPECT_EQ(title(), site.page_url("hang"));
}

TEST_F(Playback, PreviousWalksUpTheOpenPlaylistAndNextComesBackDown) {
    start_in_playlist();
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
    host.user.slide(0, 1);
    press({"Space"});
    ASSERT_TRUE(comes_to_play("Three"));

    site.add_page("Brief", site.kShort);
    search("x");
    host.user.select("Brief");
    press({"A", "A", "Escape"});
    host.user.slide(0, 1);
    EXPECT_TRUE(until([&] { return queue().empty(); }));
    EXPECT_TRUE(host.log.contains("Resolving (gen 2)")) << "the second stream never began";
}

TEST_F(Playback, RepeatOneStartsATrackAgainAndSoDoesPlayAfterItsEnd) {
    start_in_playlist();
    host.user.activate("Two");
    ASSERT_TRUE(comes_to_play("Two"));
    host.user.slide(0, 1);
    ASSERT_TRUE(until([&] { return queue().empty(); }));
    press({"Space"});
    EXPECT_TRUE(comes_to_show("0:00 / 1:00"));

    press({"P", "R", "R"});
    host.user.slide(0, 0.995F);
    ASSERT_TRUE(comes_to_show("1:00 / 1:00"));
    EXPECT_TRUE(comes_to_show("0:00 / 1:00"));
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
    const int first_panel = host.widgets.focused_window();
    act("open_panel");
    press({"B", "Tab"});
    host.widgets.focus_window(first_panel);
    host.run_frames();
    host.user.select("Two");
    press({"A"});
    EXPECT_TRUE(host.user.sees("Next up: 1"));
}

}  // namespace
}  // namespace tindral::plugin::castway
