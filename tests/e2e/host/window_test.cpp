/*
 * Tests the host's window from outside, by script commands sent through host.run and by real X
 * events sent through xdotool. Results are read from the host's dump and texts, or from
 * screenshots in which find_patch measures areas of one known colour. The fixture gives each test
 * its own host with the sampler's panel open. Script commands reply when they are done, but
 * xdotool returns without knowing whether the host has handled its events, so a wait_for follows
 * them.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/files.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"

namespace tindral {
namespace {

using test::Rgba;

/// The smallest box around the pixels of one colour.
struct Patch {
    // These starting values give way to the first pixel found. With no match they remain, and
    // width() and height() mean nothing, so pixels has to be checked for 0.
    int left = INT32_MAX;
    int top = INT32_MAX;
    int right = 0;
    int bottom = 0;
    int pixels = 0;

    // Both edges belong to the box: left 3 and right 5 make a width of 3.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Compares colours exactly, so blended edge pixels do not count. Rows are scanned downwards, which
// is why the current y is the bottom so far. Matches at (3, 2) and (5, 4) give a box of 3 by 3
// with 2 pixels.
Patch find_patch(const Image& image, Rgba color) {
    Patch patch;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (test::pixel(image, x, y) == color) {
                patch = {std::min(patch.left, x), std::min(patch.top, y), std::max(patch.right, x),
                         y, patch.pixels + 1};
            }
        }
    }
    return patch;
}

class HostWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.run({"action", "sampler.open"})); }

    static void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_TRUE(ChildProcess::start({.argv = arguments})->wait().succeeded());
    }

    /// Without a window manager the window lies in the screen's corner.
    static void click_at(int x, int y, int times = 1) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(times), "--delay", "1", "1"});
    }

    test::HostProcess host{{.plugins = {"sampler"}}};
};

TEST_F(HostWindow, ScriptCommandsReachEveryKindOfWidget) {
    // Has to come back whole, so a text field or a reply that cuts at 255 characters would fail.
    const std::string long_text(300, 'x');
    // The rows build on each other. Backspace must remove the two bytes of "é" as one character, X
    // is swallowed and leaves "n", and Y then makes "ny". The slide to 99 stops at the slider's
    // end, 10. Slider 1 can be reached once Ctrl+Shift+X has opened the second panel.
    const std::pair<Json::array_t, std::string> steps[] = {
        {{"click", "Count"}, "Counted"},
        {{"click", "Loud"}, "toggled 1"},
        {{"select", "Green"}, "selected 1 Green"},
        {{"activate", "Crème brûlée"}, "activated"},
        {{"slide", 0, 99}, "slid to 10;"},
        {{"drop", "Sampler", "/some/file"}, "dropped /some/file"},
        {{"type", "Notes", "né"}, "text <né>"},
        {{"key", "Backspace"}, "text <n>"},
        {{"key", "X"}, "swallowed X"},
        {{"key", "Y"}, "text <ny>"},
        {{"type", "Notes", long_text}, "text <" + long_text + ">"},
        {{"key", "Ctrl+Shift+X"}, "Two knobs"},
        {{"slide", 1, 7}, "u_second = 7;"},
    };
    for (const auto& [command, result] : steps) {
        ASSERT_TRUE(host.run(command));
        // A timeout of 0 means that the result must be on show already when the command has
        // replied.
        ASSERT_TRUE(host.run({"wait_for", result, 0}));
    }
    EXPECT_FALSE(host.shows("Behind"));
    EXPECT_FALSE(host.run({"select", "Disabled"}));
    ASSERT_TRUE(host.run({"close", "Tuning"}));
    EXPECT_FALSE(host.shows("Two knobs"));
}

TEST_F(HostWindow, SurfacesAreUprightAndTheirGlStateDisturbsNothing) {
    const Image image = host.screenshot();
    // The surface is 160 by 90, green above and blue below. Upside down, the colours would change
    // places and the check that blue starts right under green would fail.
    const Patch upper = find_patch(image, {0, 255, 0});
    const Patch lower = find_patch(image, {0, 0, 255});
    EXPECT_EQ(upper.pixels, 160 * 45);
    EXPECT_EQ(lower.pixels, 160 * 45);
    EXPECT_EQ(upper.bottom + 1, lower.top);
    EXPECT_GT(find_patch(image, {255, 128, 0}).pixels, 30 * 30) << "the list row's image";
}

TEST_F(HostWindow, ASurfaceIsDrawnAgainOnlyWhenItsPluginAsks) {
    const auto expect_drawn = [&](const char* times) {
        // Leaves time for needless drawings to happen, so that the count would reveal them.
        ASSERT_TRUE(host.run({"wait", 0.3}));
        ASSERT_TRUE(host.run({"action", "sampler.drawings"}));
        EXPECT_TRUE(host.wait_for(times));
    };
    expect_drawn("drawn 1 times");
    ASSERT_TRUE(host.run({"action", "sampler.redraw"}));
    expect_drawn("drawn 2 times");
    EXPECT_EQ(find_patch(host.screenshot(), {0, 255, 0}).pixels, 160 * 45) << "the picture stays";
}

TEST_F(HostWindow, AnEffectChangesThePixelsOfItsOwnLayer) {
    // Each call moves the tint on to the next layer, so the calls below must keep this order:
    // pane, background, text, cursor, scrollbar.
    const auto tint_next_layer = [&] {
        EXPECT_TRUE(host.run({"action", "sampler.tint"}));
        return find_patch(host.screenshot(), {255, 0, 255});
    };
    const Patch pane = tint_next_layer();
    EXPECT_EQ(pane.width(), 719) << "all that the panel leaves";

    const Patch background = tint_next_layer();
    EXPECT_EQ(background.width(), pane.width());
    EXPECT_GT(background.pixels, pane.width() * pane.height() / 2);

    const Patch text = tint_next_layer();
    EXPECT_GT(text.width(), 300);
    EXPECT_LT(text.bottom, 200);

    const Patch cursor = tint_next_layer();
    // As many pixels as the box holds means a solid block, which tells the cursor from letters.
    EXPECT_EQ(cursor.pixels, cursor.width() * cursor.height());
    EXPECT_LT(cursor.width(), 12);
    // The cursor stands on the last line of the text.
    EXPECT_NEAR(cursor.bottom, text.bottom, 6);

    const Patch scrollbar = tint_next_layer();
    EXPECT_LT(scrollbar.width(), 12);
    EXPECT_GT(scrollbar.left, pane.right - 20);
}

TEST_F(HostWindow, RealClicksTypingAndShortcutsReachThePlugin) {
    const Image image = host.screenshot();
    const Patch picture = find_patch(image, {255, 128, 0});
    const Patch surface = find_patch(image, {0, 255, 0});
    // The height of the row that holds the button at x 750 and the text field at x 900. These are
    // fixed screen positions, so a change of the panel's layout moves them.
    const int header_y = 78;

    click_at(750, header_y);
    // Waiting after each click keeps the next one from overtaking it.
    ASSERT_TRUE(host.wait_for("Clicks: 1"));
    click_at(picture.left + 5, picture.top + 5);
    ASSERT_TRUE(host.wait_for("selected 0"));
    click_at(surface.left + 5, surface.top + 5);
    ASSERT_TRUE(host.wait_for("activated"));

    click_at(900, header_y);
    // The plugin swallows the x, which leaves "Hello!!", and BackSpace takes one mark away. Tab
    // then moves from the field to the list, where Down goes from row 0 to row 1.
    xdotool({"type", "--delay", "1", "Hexllo!!"});
    xdotool({"key", "BackSpace", "Tab", "Down"});
    ASSERT_TRUE(host.wait_for("selected 1 Green"));
    // The typing came before the selection that was just awaited, so no further wait is needed.
    EXPECT_TRUE(host.run({"wait_for", "text <Hello!>", 0}));

    xdotool({"key", "ctrl+shift+x"});
    EXPECT_TRUE(host.wait_for("Two knobs"));
}

TEST_F(HostWindow, ANoticeAppearsAndFadesAfterItsTime) {
    const Rgba error_title{245, 115, 110};
    const auto shown = [&] { return find_patch(host.screenshot(), error_title).pixels; };
    EXPECT_EQ(shown(), 0);
    ASSERT_TRUE(host.run({"action", "sampler.alarm"}));
    // The edges of the letters are blended with what lies behind, so a modest number of exact
    // matches is enough.
    EXPECT_GT(shown(), 20);
    ASSERT_TRUE(host.run({"wait", 2}));
    EXPECT_EQ(shown(), 0);
}

TEST_F(HostWindow, ATinyWindowGivesItsPanelsNoSizeBelowZero) {
    ASSERT_TRUE(host.run({"action", "sampler.open"}));
    // Without a window manager nothing holds the window to its least size.
    xdotool({"search", "--name", "^Tindral$", "windowsize", "1", "1"});
    ASSERT_TRUE(host.run({"wait", 0.3}));
    const Json panels = host.dump()["panels"];
    ASSERT_FALSE(panels.empty());
    for (const Json& panel : panels) {
        // A panel without a width yields -1 and fails too.
        EXPECT_GE(panel.value("width", -1), 0) << dump_json(panel);
        EXPECT_GE(panel.value("height", -1), 0) << dump_json(panel);
    }
}

TEST_F(HostWindow, QuittingFromTheMenuShutsThePluginsDown) {
    ASSERT_TRUE(host.run({"type", "Name", "unsaved"}));
    click_at(40, 12);  // "Tindral"
    // The menu needs a few frames to open before its entry can be clicked.
    ASSERT_TRUE(host.run({"wait", 0.2}));
    click_at(30, 42);  // "Quit", below it
    EXPECT_TRUE(host.wait_for_end().succeeded());
    // The text was not saved by any command, so a new host shows it only if quitting shut the
    // plugin down in full.
    EXPECT_TRUE(test::HostProcess({.plugins = {"sampler"}}).shows("unsaved"));
}

TEST_F(HostWindow, AHugeNoticeIsCutAndCostsLittleWhileItIsShown) {
    ASSERT_TRUE(host.run({"action", "sampler.shout"}));
    ASSERT_TRUE(host.run({"wait", 0.2}));
    // Read after the pause, so the cost of making and cutting the notice is left out and that of
    // showing it remains.
    const double first_cpu = host.cpu_seconds();
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double cpu = host.cpu_seconds() - first_cpu;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Over 1.5 s the host may use 0.75 s of processor time.
    EXPECT_LT(cpu, seconds / 2) << "a notice of 10 MB took a whole core to draw";
    const std::string shown = host.dump()["notices"].back();
    EXPECT_TRUE(shown.starts_with("[error] Shout: something is wrong") && shown.ends_with("[cut]"))
        << shown.substr(0, 80);
}

TEST(HostScreenshot, AWriteThatFailsIsAnErrorAndLeavesNoPartOfAPicture) {
    const test::TempDir dir;
    // Opening a pipe for writing blocks until someone reads it, so the host has to refuse it
    // instead of hanging.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::filesystem::path disk_folder = dir / "disk";
    std::filesystem::create_directory(disk_folder);
    test::SmallDisk disk(disk_folder);
    test::HostProcess host{{.plugins = {"sampler"}}};
    ASSERT_TRUE(host.run({"action", "sampler.open"}));
    // The disk is filled once the host is up, and the screenshot is the write that meets it.
    disk.fill();

    const std::pair<std::string, std::string> refused[] = {
        {"/dev/full", "cannot write /dev/full: it is not a regular file"},
        {dir / "pipe", "it is not a regular file"},
        {disk_folder / "shot.png", "No space left on device"},
    };
    for (const auto& [path, error] : refused) {
        // send_line gives the reply itself, whose error text is needed here.
        const Json reply = host.send_line(dump_json(Json::array({"screenshot", path})));
        EXPECT_FALSE(reply.value("ok", true)) << path;
        EXPECT_THAT(reply.value("error", ""), testing::HasSubstr(error)) << path;
    }
    for (const auto& entry : std::filesystem::directory_iterator(disk_folder)) {
        // The files that fill the disk bear this prefix, so any other name is the remains of a
        // failed picture.
        EXPECT_TRUE(entry.path().filename().string().starts_with(".filler")) << entry.path();
    }
    disk.free();
    // The same path works once there is room, and decoding the file shows that the picture is
    // complete.
    EXPECT_TRUE(host.run({"screenshot", disk_folder / "shot.png"}));
    EXPECT_TRUE(decode_image(read_file(disk_folder / "shot.png").value_or(""), {ImageFormat::Png},
                             INT32_MAX));
}

// Nothing on show changes, a render surface included, so no frame is painted, and what is left is
// the pace of the loop. The script says nothing meanwhile, and the frames go on all the same.
TEST(HostFrames, ComeSixtyASecondWithoutSpinningWhileTheScriptIsSilent) {
    using Clock = std::chrono::steady_clock;
    test::HostProcess host{{.plugins = {"sampler"}}};
    ASSERT_TRUE(host.run({"action", "sampler.open"}));
    const auto frames = [&] { return host.dump()["frame"].get<double>(); };
    const double first_frame = frames();
    const double first_cpu = host.cpu_seconds();
    const Clock::time_point started = Clock::now();

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Asking for the dump costs a little time and a frame or so, hence the margin of 3 below. Over
    // 1.5 s the count must lie between 45 and 93, with less than 0.375 s of processor time.
    const double frame_count = frames() - first_frame;
    const double cpu = host.cpu_seconds() - first_cpu;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    EXPECT_LE(frame_count, 60 * seconds + 3);
    EXPECT_GE(frame_count, 30 * seconds) << "a busy machine may slow it down, but not this much";
    EXPECT_LT(cpu, seconds / 4) << "waiting for the next frame must not keep a core busy";
}

}  // namespace
}  // namespace tindral
