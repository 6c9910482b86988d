/*
 * Sends keys to the panel and checks which it takes, what it then shows and where the focus goes.
 * takes() is the basis: it delivers one key to the focused window and runs the host's frames, so
 * that the effect can be seen. expect_left_alone() and expect_steps() build on it; the latter
 * stops at the first screen that does not come, since each step starts from the state that the one
 * before has left.
 */
#include "castway/plugin/player_fixture.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;

class Keys : public Player {
protected:
    /// Whether the panel takes the key, as opposed to leaving it to the focused widget.
    bool takes(const char* keys, int extra_mods = 0, int action = TINDRAL_KEY_PRESS) {
        host::KeyEvent event = host::parse_keys(keys).value();
        event.mods |= extra_mods;
        event.action = action;
        const bool taken = host.widgets.find_window(host.widgets.focused_window())->on_key(event);
        host.run_frames();
        return taken;
    }

    void expect_left_alone(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            EXPECT_FALSE(takes(key)) << key << " with the focus on " << focused();
        }
    }

    struct Step {
        const char* key;
        const char* shows;
        const char* focus;
    };

    void expect_steps(std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            EXPECT_TRUE(takes(step.key)) << step.key;
            ASSERT_TRUE(comes_to_show(step.shows)) << step.key;
            EXPECT_EQ(focused(), step.focus) << step.key << " to " << step.shows;
        }
    }
};

TEST_F(Keys, SetTheVolumeAndTheModes) {
    start();
    // The volume moves by 5%. M pressed again brings back 95%, but Up while muted counts from zero
    // and gives 5%.
    expect_steps({{"Up", "Vol 100%", ""},
                  {"Down", "Vol 95%", ""},
                  {"M", "Muted", ""},
                  {"M", "Vol 95%", ""},
                  {"M", "Muted", ""},
                  {"Up", "Vol 5%", ""},
                  {"S", "Idle  Shuffle On  auto", ""},
                  {"R", "Idle  Shuffle On  Repeat All  auto", ""},
                  {"Q", "Idle  Shuffle On  Repeat All  1080p", ""}});
    EXPECT_FLOAT_EQ(host.mixer.master_volume(), 0.05F);

    // Lock keys and a held key change nothing, while a release is not taken.
    EXPECT_TRUE(takes("Up", TINDRAL_MOD_CAPS_LOCK | TINDRAL_MOD_NUM_LOCK, TINDRAL_KEY_REPEAT));
    EXPECT_FALSE(takes("Up", 0, TINDRAL_KEY_RELEASE));
    expect_left_alone(
        {"Shift+S", "Ctrl+M", "Alt+/", "Shift+Tab", "Left", "Escape", "Enter", "A", "D", "K", "L"});
    host.user.click("Shuffle");
    // With a button focused, these belong to the widgets.
    expect_left_alone({"Up", "Down", "Tab"});
}

TEST_F(Keys, LeadThroughTheSidebarThePlaylistAndTheQueue) {
    start_in_playlist();
    host.user.select("Road");
    expect_left_alone({"Up", "D"});
    // Tab goes from provider to provider and round to the first again. Later the queue shrinks
    // from three: D takes out One, Enter plays Three, and Two is left.
    expect_steps({{"A", "Three", "Liked Songs"},
                  {"Escape", "No media playing", "Liked Songs"},
                  {"Tab", "YouTube has no library to list here", "empty list"},
                  {"Tab", "SoundCloud has no library to list here", "empty list"},
                  {"Tab", "Twitch has no library to list here", "empty list"},
                  {"Tab", "Road", "Liked Songs"},
                  {"Escape", "No media playing", "Play/Pause"},
                  {"Tab", "Queue is empty  Next up: 3", "One"},
                  {"D", "Next up: 2", "Three"},
                  {"Enter", "Now playing: Three  Next up: 1", "Two"},
                  {"Ctrl+Escape", "Spotify playing", "Play/Pause"},
                  {"B", "PROVIDERS", "Liked Songs"}});
    press({"Down"});
    expect_steps({{"Enter", "One", "One"}, {"Enter", kFirstSeconds, "One"}});
    EXPECT_THAT(queue(), ElementsAre("One", "Two"));
}

TEST_F(Keys, InTheSearchFieldAreTextButForAFew) {
    site.add_page("Hit");
    start_in_playlist();
    expect_steps({{"/", "Type a query and press Enter", "field"}});
    // L is text here, but a command once a result is selected below.
    expect_left_alone({"/", "A", "L", "Ctrl+L", "N", "Space", "Up"});
    host.user.type("Search videos, tracks, or live...", "road");
    expect_steps({{"Enter", "Channel of Hit", "field"},
                  {"Tab", "Press Enter to search", "field"},
                  {"Enter", "0 results", "field"},
                  {"Ctrl+L", "PLAYLIST", "field"},
                  {"Enter", "PLAYLIST", "field"},
                  {"Tab", "Press Enter to search", "field"},
                  {"Enter", "Channel of Hit", "field"}});

    host.user.select("Hit");
    expect_left_alone({"N", "Space", "B", "Shift+L"});
    expect_steps({{"L", "1 results", "Hit"},
                  {"Escape", "Three", "One"},
                  {"Ctrl+Shift+K", "1 results", "field"}});
    EXPECT_TRUE(shown(host::NodeKind::Toggle).checked);
    // With the hit listed, Enter in the field plays it instead of searching again.
    EXPECT_TRUE(takes("Enter"));
    EXPECT_TRUE(comes_to_play("Hit"));
}

TEST_F(Keys, SeekWithinASpotifyTrack) {
    start_in_playlist();
    host.user.activate("One");
    host.run_frames();
    // Paused, so that only the keys move the position.
    press({"Space"});
    // The track lasts 60 s, so 0.05 is second 3. From there Right adds 5 s, the first Left takes
    // them off, and the second would give -2 but stops at 0.
    host.user.slide(0, 0.05F);
    expect_left_alone({"Left"});
    // A focused slider keeps the arrows to itself, so the focus is cleared for the panel to take
    // them.
    host.widgets.find_window(host.widgets.focused_window())->focused_node = 0;
    expect_steps(
        {{"Right", "0:08 / 1:00", ""}, {"Left", "0:03 / 1:00", ""}, {"Left", "0:00 / 1:00", ""}});
}

}  // namespace
}  // namespace tindral::plugin::castway
