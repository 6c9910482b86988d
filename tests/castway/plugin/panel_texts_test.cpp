/*
 * Compares the short texts that a panel shows with the exact strings expected. The first case
 * feeds plain values to the formatting functions. The second brings a BrowseState into a situation
 * by calling it directly, with no provider answering, and reads the sidebar's and the browser's
 * headers from it.
 */
#include "castway/ui/panel_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tindral::plugin::castway {
namespace {

TEST(PanelTexts, RoundTimesAndVolumesAndMarkWhatIsLive) {
    // Seconds are rounded before they are split: 59.5 becomes 60 and reads "1:00", 3725.4 becomes
    // 3725, or 1 h 2 min 5 s. Negative and NaN times read as zero. A duration of 0 leaves out the
    // total, or the whole badge. Badges take milliseconds, so 200'000 is 3:20. Being paused
    // outranks being live.
    const std::pair<std::string, const char*> cases[] = {
        {format_time_value(-1), "0:00"},
        {format_time_value(NAN), "0:00"},
        {format_time_value(59.5), "1:00"},
        {format_time_value(3725.4), "1:02:05"},
        {time_text(65.4, 0, false), "1:05"},
        {time_text(30, 120, false), "0:30 / 2:00"},
        {time_text(30, 120, true), "LIVE"},
        {row_badge(false, 200'000), "3:20"},
        {row_badge(true, 5000), "LIVE"},
        {row_badge(false, 0), ""},
        {volume_text(0.126F, false), "Vol 13%"},
        {session_status_text(SessionState::Playing, true), "Live playback"},
        {session_status_text(SessionState::Paused, true), "Paused"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
}

TEST(PanelTexts, TheLibraryHeadersSayWhatTheBrowserIsDoing) {
    using Kind = SearchProviderKind;
    const BrowseItem playlist{.provider = Kind::Spotify, .id = "p", .is_container = true};
    const std::vector<BrowseItem> root{playlist};
    // A way to reach a situation and both headers expected there; sidebar_shown goes only into the
    // sidebar's.
    struct Case {
        std::function<void(BrowseState&)> reach;
        bool sidebar_shown;
        const char* sidebar;
        const char* browse;
    };
    // A hidden sidebar outranks loading. Loading the children of "q" replaces the title "Road" of
    // those already there, an empty title falls back to "Playlist", and an error's message takes
    // over both headers.
    const Case cases[] = {
        {[](BrowseState&) {}, true, "No library items", "Choose a library item from the sidebar"},
        {[](BrowseState& s) { s.load_root(); }, false, "Sidebar hidden", "Loading..."},
        {[](BrowseState& s) { s.load_root(); }, true, "Loading Spotify", "Loading..."},
        {[](BrowseState& s) {
             s.set_provider(Kind::SoundCloud);
             s.load_root();
         },
         true, "Loading SoundCloud", "Loading..."},
        {[&](BrowseState& s) { s.set_root_items(root); }, true, "Spotify",
         "Choose a library item from the sidebar"},
        {[&](BrowseState& s) {
             s.set_root_items(root);
             s.set_children("p", "Road", {});
             s.load_children("q");
         },
         true, "Loading Spotify", "Loading playlist..."},
        {[&](BrowseState& s) {
             s.set_root_items(root);
             s.set_children("p", "Road", {});
         },
         true, "Spotify", "Road"},
        {[&](BrowseState& s) {
             s.set_root_items(root);
             s.set_children("p", "", {});
         },
         true, "Spotify", "Playlist"},
        {[](BrowseState& s) {
             s.load_root();
             s.on_error({"Spotify", "Not connected to Spotify"}, 1);
         },
         true, "Not connected to Spotify", "Not connected to Spotify"},
    };
    // Every case gets a new cache, manager and state, so children stored under "p" by one cannot
    // show up in the next. The index names the failing case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        BrowseCache cache;
        BrowseManager manager{nullptr};
        BrowseState state{manager, cache, 1};
        cases[i].reach(state);
        EXPECT_EQ(sidebar_header(state, cases[i].sidebar_shown), cases[i].sidebar) << i;
        EXPECT_EQ(browse_header(state), cases[i].browse) << i;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
