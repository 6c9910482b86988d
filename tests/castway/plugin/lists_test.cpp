// What the panel's lists show of the library and of a search, and what their headers say.
#include "castway/plugin/player_fixture.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;

using Lists = Player;

/// "label|badge", and "|disabled" for a row that cannot be chosen.
std::vector<std::string> rows_of(const host::Node& list) {
    std::vector<std::string> rows;
    for (const host::ListRow& row : list.rows) {
        rows.push_back(row.label + "|" + row.badge + (row.enabled ? "" : "|disabled"));
    }
    return rows;
}

TEST_F(Lists, SpotifyAsksForALoginThenMarksWhatOpensAndWhatCannotPlay) {
    library.add_track("Road/One.wav", 60);
    start();
    ASSERT_TRUE(host.user.select("Spotify"));
    host.run_frames();
    EXPECT_TRUE(host.user.sees("Spotify is disconnected. Connect to search your library."));

    act("spotify_login");
    test::visit_login_page("http://127.0.0.1:5588/");
    ASSERT_TRUE(comes_to_show("Road"));
    EXPECT_FALSE(host.user.sees("Spotify is disconnected"));
    EXPECT_THAT(rows_of(shown(host::NodeKind::List)), ElementsAre("Liked Songs|OPEN", "Road|OPEN"));
    host.user.activate("Road");
    ASSERT_TRUE(comes_to_show("One"));
    EXPECT_THAT(rows_of(shown(host::NodeKind::List, 1)), ElementsAre("One|1:00"));

    host.user.click("Library");
    search("o");
    EXPECT_THAT(rows_of(shown(host::NodeKind::List, 1)),
                ElementsAre("Road|PLAYLIST|disabled", "One|1:00"));
}

}  // namespace
}  // namespace tindral::plugin::castway
