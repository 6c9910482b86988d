/*
 * Works the plugin as a user would: it launches it against the local site, sends actions, keys and
 * clipboard text, and reads back what is shown, heard or logged. A case calls start or
 * start_in_playlist first, since the other helpers need a running plugin and an open panel.
 * Waiting goes through until, which keeps running frames, so the plugin makes progress while a
 * condition is awaited.
 */
#include "castway/plugin/player_fixture.hpp"

#include "castway/entry_points.hpp"

namespace tindral::plugin::castway {

void Player::start(const char* config) {
    host.settings.set_config("castway", config);
    const std::string& origin = site.server.origin();
    // The config is already set, so the plugin finds it as it starts. All seven service origins
    // point to the local site.
    plugin = host.launch(plugin_exports({origin, origin, origin, origin, origin, origin, origin}));
    ASSERT_NE(plugin, nullptr);
    act("open_panel");
}

void Player::start_in_playlist() {
    // The tracks exist before the plugin starts. Cases rely on this order, One, Three, Two, when
    // they move through the playlist.
    for (const std::string name : {"One", "Three", "Two"}) {
        library.add_track("Road/" + name + ".wav", 60);
    }
    start();
    act("spotify_login");
    // The login action has to come first; this visit then completes it, and "Road" can appear.
    test::visit_login_page("http://127.0.0.1:5588/");
    ASSERT_TRUE(comes_to_show("Road"));
    host.user.activate("Road");
    ASSERT_TRUE(comes_to_show("Three"));
}

void Player::act(const std::string& action) {
    EXPECT_TRUE(host.actions.invoke("castway." + action)) << action;
    host.run_frames();
}

void Player::press(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        EXPECT_TRUE(host.press(key)) << key;
        host.run_frames();
    }
}

void Player::paste(const std::string& text) {
    host.services.desktop->set_clipboard(text);
    act("open_url_clipboard");
}

void Player::search(const std::string& query) {
    host.user.type("Search videos, tracks, or live...", query);
    press({"Enter"});
    ASSERT_TRUE(comes_to_show(" results"));
}

bool Player::until(const std::function<bool()>& condition) {
    return host.run_until(condition, 0.001);
}

testing::AssertionResult Player::comes_to_show(const std::string& text) {
    // The visible texts are collected after the wait, so a failure lists what the panel showed at
    // the end of it.
    testing::AssertionResult result(until([&] { return host.user.sees(text); }));
    result << "wanted: " << text << "\nshown:";
    for (const host::Node* node : host.user.shown()) {
        result << " " << node->text;
    }
    return result;
}

testing::AssertionResult Player::comes_to_play(const std::string& wanted) {
    const bool heard = until([&] {
        // The title can change before any sound arrives, so a nonzero sample is wanted too. It
        // comes last so that sound is taken only once the title fits; a sample that happens to be
        // zero just costs another pass.
        return title() == wanted && !host.user.sees("Resolving") && host.play(0.001).back() != 0;
    });
    return testing::AssertionResult(heard) << "the title is " << title();
}

std::string Player::title() const {
    for (const host::Node* node : host.user.shown()) {
        if (node->kind == host::NodeKind::Label && node->style == TINDRAL_TEXT_TITLE) {
            return node->text;
        }
    }
    return "";
}

Player::Texts Player::queue() {
    std::uint64_t position = 0;
    // Moves position to the log's end, so the second read returns only what the action wrote.
    host.log.read_from(position);
    host.actions.invoke("castway.queue_status");
    Texts titles;
    for (const host::Entry& line : host.log.read_from(position)) {
        if (line.message.starts_with("Now playing: ") || line.message.starts_with("  ")) {
            // Keeps the last word: "Now playing: First" gives "First", and a title with spaces
            // would lose all but its last word. Both prefixes contain a space, so rfind always
            // finds one.
            titles.push_back(line.message.substr(line.message.rfind(' ') + 1));
        }
    }
    return titles;
}

std::string Player::focused() const {
    const host::Node* node = host.widgets.focused_node();
    if (node == nullptr) {
        return "";
    }
    if (node->kind == host::NodeKind::List) {
        // The first row's label stands for the list, whichever row is selected.
        return node->rows.empty() ? "empty list" : node->rows.front().label;
    }
    return node->is_field() ? "field" : node->text;
}

const host::Node& Player::shown(host::NodeKind kind, std::size_t index) const {
    std::vector<const host::Node*> nodes = host.user.shown();
    std::erase_if(nodes, [&](const host::Node* node) { return node->kind != kind; });
    // The index counts within one kind, so List 1 is the second list shown. With too few of them
    // at() throws, which fails the case.
    return *nodes.at(index);
}

}  // namespace tindral::plugin::castway
