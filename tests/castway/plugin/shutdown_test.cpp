/*
 * Stops the plugin in the middle of its work and checks that it quits quickly and leaves no
 * thread, child process or OpenGL object. Shutdown adds an OpenGL context to Player so that
 * artwork can be drawn and its objects counted. The counts cover the whole process, so they are
 * compared with a baseline or with zero. The last case runs on Player itself, with a Twitch server
 * that holds its answer back.
 */
#include <sys/wait.h>

#include "castway/entry_points.hpp"
#include "castway/plugin/player_fixture.hpp"
#include "sdk/text.hpp"
#include "support/gl_context.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

std::ptrdiff_t thread_count() {
    // On Linux this folder has one entry for each thread of the process.
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

int gl_object_count() {
    int count = 0;
    // Looks at names 1 to 99 only. Each kind has names of its own, so one number may count several
    // times, and a name that was generated but never bound does not count as a texture, buffer or
    // vertex array.
    for (GLuint name = 1; name < 100; ++name) {
        count += glIsTexture(name) + glIsBuffer(name) + glIsVertexArray(name) + glIsProgram(name) +
                 glIsShader(name);
    }
    return count;
}

class Shutdown : public Player {
protected:
    void draw_hero() {
        const host::Node& hero = shown(host::NodeKind::Surface);
        const TindralUiRenderContext context{hero.id, 64, 64};
        test::draw_to_image(64, 64, [&] { hero.on_render(&context); });
    }

    // Declared in the derived class, it is destroyed before Player's host. Cases therefore stop
    // the plugin themselves, while the context still exists.
    test::GlContext gl;
};

TEST_F(Shutdown, AmidASearchADownloadAndPlaybackLeavesNothingBehind) {
    const std::string page = site.add_page("Song");
    site.add_page("stall");
    start();
    paste(page);
    ASSERT_TRUE(comes_to_play("Song"));
    host.stop(*plugin);
    // The server and OpenGL have started all their threads by now.
    test::draw_to_image(1, 1, [] {});
    // Taken after a full start and stop; an earlier baseline would count those lasting threads as
    // left behind.
    const std::ptrdiff_t threads = thread_count();

    // No paste is needed: the saved panel resumes "Song" by itself.
    host.start(*plugin);
    ASSERT_TRUE(comes_to_play("Song"));
    ASSERT_TRUE(until([&] { return draw_hero(), host.log.contains("Artwork loaded"); }));
    linger();
    draw_hero();
    ASSERT_GT(gl_object_count(), 0);
    search("x");
    // Typed here rather than through search(), which would wait for results that do not come.
    host.user.type("Search videos, tracks, or live...", "hang");
    press({"Enter"});
    act("spotify_login");
    act("open_panel");
    paste(site.page_url("hang"));
    // One run belongs to the search for "hang" and one to the pasted page.
    ASSERT_TRUE(until([&] { return site.hanging_runs().size() == 2; }));

    // The picture is still on its way, and yt-dlp is hanging.
    const auto quitting = std::chrono::steady_clock::now();
    host.stop(*plugin);
    // The pictures are released only after this check, so a quick stop has to come from cancelling
    // the download and not from its end.
    EXPECT_LT(std::chrono::steady_clock::now() - quitting, std::chrono::seconds(2));
    site.release_pictures();

    EXPECT_TRUE(host.log.contains("Artwork fetch failed: Cancelled"));
    EXPECT_TRUE(test::wait_until([&] { return thread_count() == threads; }))
        << thread_count() - threads;
    // With no child at all waitpid returns -1. A child still running would give 0, and an ended
    // one not yet collected its process id.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
    EXPECT_EQ(gl_object_count(), 0);
}

TEST_F(Shutdown, WaitsForTheWorkersThatUseTheBridge) {
    start_in_playlist();
    // Enough tracks to keep the workers busy with the library and the search when the stop
    // arrives.
    for (int i = 0; i < 200; ++i) {
        library.add_track(sdk::format("liked %d.wav", i), 0.01);
    }
    host.user.activate("Liked Songs");
    host.user.select("Spotify");
    host.user.type("Search videos, tracks, or live...", "liked");
    // Pressed on the host directly, because press() would run a frame before the stop.
    host.press("Enter");
    host.stop(*plugin);
    EXPECT_TRUE(host.log.contains("provider=Spotify"));
    EXPECT_TRUE(host.log.contains("Plugin shut down"));
}

TEST_F(Player, FetchesATwitchTokenWithoutHoldingUpTheFramesOrTheQuitting) {
    // Both flags are declared before the server whose handler refers to them, so they outlive it.
    std::atomic<bool> answering = false;
    std::atomic<bool> over = false;
    const test::WebServer twitch([&](const httplib::Request&, httplib::Response& answer) {
        // Until answering is set, a request is held back while over is false, which is what the
        // plugin has to quit on.
        if (!answering) {
            std::ignore = test::wait_until([&] { return over.load(); });
        }
        answer.set_content(R"({"access_token": "fresh"})", "application/json");
    });
    const std::string& origin = site.server.origin();
    plugin = host.launch(
        plugin_exports({origin, origin, origin, origin, twitch.origin(), origin, origin}));
    ASSERT_NE(plugin, nullptr);
    host.services.desktop->set_clipboard("id");
    act("set_twitch_client_id");

    const auto elapsed = [](auto since) { return std::chrono::steady_clock::now() - since; };
    host.services.desktop->set_clipboard("secret");
    const auto asked = std::chrono::steady_clock::now();
    act("fetch_twitch_app_token");
    EXPECT_LT(elapsed(asked), std::chrono::milliseconds(500)) << "the frame waited for Twitch";
    linger();  // while the request waits for its answer
    const auto quitting = std::chrono::steady_clock::now();
    host.stop(*plugin);
    EXPECT_LT(elapsed(quitting), std::chrono::seconds(2));

    // Set before the restart, so the second request is answered at once although the first may
    // still be held.
    answering = true;
    host.start(*plugin);
    host.services.desktop->set_clipboard("secret");
    act("fetch_twitch_app_token");
    EXPECT_TRUE(until([&] { return host.log.contains("Twitch app access token stored"); }));
    // Lets go of a handler still waiting, so that the server can shut down.
    over = true;
}

}  // namespace
}  // namespace tindral::plugin::castway
