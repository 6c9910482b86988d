#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/music_library.hpp"
#include "support/streaming_site.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::castway {

/// The whole plugin in the host core, with a site to stream from and a Spotify library.
class Player : public testing::Test {
protected:
    using Texts = std::vector<std::string>;

    /// How the time of a track begins for its first ten seconds. The bridge plays in real time.
    static constexpr const char* kFirstSeconds = "0:0";

    /// Starts the plugin and opens a panel.
    void start(const char* config = "{}");
    /// The same, logged in to Spotify and with its playlist "Road" of three long tracks open.
    void start_in_playlist();

    /// Each runs a frame afterwards.
    void act(const std::string& action);
    void press(std::initializer_list<const char*> keys);
    void paste(const std::string& text);
    /// Leaves the results on view.
    void search(const std::string& query);

    /// Runs frames, no faster than real time, until the condition holds.
    [[nodiscard]] bool until(const std::function<bool()>& condition);
    [[nodiscard]] testing::AssertionResult comes_to_show(const std::string& text);
    [[nodiscard]] testing::AssertionResult comes_to_play(const std::string& wanted);
    /// Gives the plugin the time to do something that it should not.
    void linger() { host.run_frames(200, 0.001); }

    /// The footer's title, of the panel last used.
    std::string title() const;
    /// The current item, then the upcoming ones.
    Texts queue();
    /// The text, the placeholder or the first row of the widget that has the keyboard.
    std::string focused() const;
    const host::Node& shown(host::NodeKind kind, std::size_t index = 0) const;

    test::TempDir home;
    /// Keeps one case's saved panels from the next, when they run in one process.
    test::ScopedEnv home_variable{"HOME", home.path().string()};
    test::StreamingSite site;
    test::MusicLibrary library;
    test::TestHost host;
    host::Plugin* plugin = nullptr;
};

}  // namespace tindral::plugin::castway
