/*
 * Launches, stops and restarts plugins in a test host and checks what is left on disk, in the log
 * and among the widgets. A host that leaves its block stands for the end of the program, and the
 * next one reads what it saved. Tests that need damaged or oversized files write them before the
 * host exists, because they are read at launch. Most of them use the sampler plugin, whose "Count"
 * button and "Name" field give state to save.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "base/json.hpp"
#include "support/test_host.hpp"

namespace tindral::host {
namespace {

using test::TestHost;

// Throws if there is no configuration folder, which ends the test at once.
std::filesystem::path sampler_file(const char* name) {
    return user_config_dir().value() / "plugins" / "sampler" / name;
}

TEST(PluginLife, ConfigurationPanelsAndPaneStateComeBackAfterARestart) {
    {
        TestHost host;
        Plugin* sampler = host.launch("sampler");
        ASSERT_TRUE(sampler);
        EXPECT_TRUE(sampler->first_start);
        ASSERT_TRUE(host.create_pane(*sampler));
        ASSERT_TRUE(host.user.click("Count"));
        // The quotes, the tab and the accented letter have to survive being stored as text within
        // JSON.
        ASSERT_TRUE(host.user.type("Name", "Zoë \"quoted\"\t"));
    }
    {
        TestHost host;
        EXPECT_FALSE(host.launch("sampler")->first_start);
        // No pane is created in this run: the panel itself was brought back. The clicks come from
        // the plugin's configuration and the name from the state of its pane.
        EXPECT_TRUE(host.user.sees("Clicks: 1"));
        EXPECT_TRUE(host.user.sees("Zoë \"quoted\"\t"));
        // Closing the panel must be remembered as well, which the third host shows by starting
        // without windows.
        ASSERT_TRUE(host.user.close("Sampler"));
    }
    TestHost host;
    ASSERT_TRUE(host.launch("sampler"));
    EXPECT_TRUE(host.widgets.windows().empty());
}

TEST(PluginLife, DamagedFilesAreSetAsideAndReported) {
    // The first file lacks its closing brace, while the second is valid JSON of the wrong shape.
    // Both count as damaged.
    test::write_file(sampler_file("config.json"), R"({"clicks":4)");
    test::write_file(sampler_file("panels.json"), R"({"panels":7})");
    test::write_file(sampler_file("panels.json.damaged"), "old damage");

    TestHost host;
    ASSERT_TRUE(host.create_pane(*host.launch("sampler")));
    ASSERT_TRUE(host.user.click("Count"));
    // The click asks for its configuration to be written soon, not at once, so frames have to pass
    // before the file is read.
    host.run_frames(2, 0.6);

    EXPECT_TRUE(host.notices.contains("config.json is damaged"));
    // The count starts again at 1, so nothing is taken from the damaged text with its 4.
    EXPECT_EQ(read_file(sampler_file("config.json")), R"({"clicks":1})");
    EXPECT_EQ(read_file(sampler_file("config.json.damaged")), R"({"clicks":4)");
    EXPECT_EQ(read_file(sampler_file("panels.json.damaged")), "old damage");
    // An earlier damaged copy is not overwritten: the new one gets the next free name.
    EXPECT_EQ(read_file(sampler_file("panels.json.damaged-2")), R"({"panels":7})");
}

TEST(PluginLife, APluginGetsBackABoundedNumberOfPanels) {
    std::string panels = R"({"panels":[)";
    for (int panel = 0; panel < 5000; ++panel) {
        panels += panel == 0 ? R"({"state":"{}"})" : R"(,{"state":"{}"})";
    }
    test::write_file(sampler_file("panels.json"), panels + "]}");
    {
        TestHost host;
        ASSERT_TRUE(host.launch("sampler"));
        EXPECT_EQ(host.widgets.windows().size(), 32U);
        EXPECT_TRUE(host.notices.contains("sampler had 5000 panels saved; the first 32"));
    }
    // The host is gone by now, and the file has shrunk to the 32 panels that came back.
    const std::optional<Json> saved = parse_json(read_file(sampler_file("panels.json")).value());
    EXPECT_EQ(saved.value()["panels"].size(), 32U);
}

TEST(PluginLife, UnusablePluginsAreExplainedAndLeaveNothingBehind) {
    TestHost host;
    EXPECT_FALSE(host.launch("absent"));
    EXPECT_TRUE(host.log.contains("libabsent.so"));

    // A library that loads well but lacks the entry function.
    EXPECT_FALSE(host.load("libm.so.6"));
    EXPECT_TRUE(host.log.contains("undefined symbol: tindral_plugin_init"));

    EXPECT_FALSE(host.add({.plugin_get_info = [] { return TindralPluginInfo{15, "old"}; }}));
    EXPECT_TRUE(host.log.contains("'old': it has interface version 15"));

    // The start fails after a panel was made, so the host has to remove it. A plugin that never
    // started must get neither a shutdown nor a frame, and both handlers fail the test if called.
    EXPECT_FALSE(host.launch({
        .plugin_init = [](TindralHost* raw) -> int {
            raw->api->ui_create_panel(raw, "left", "Half built", 0.2F);
            return TINDRAL_PLUGIN_FAILED;
        },
        .plugin_shutdown = [](TindralHost*) { ADD_FAILURE(); },
        .plugin_on_frame = [](TindralHost*, double) { ADD_FAILURE(); },
        .plugin_get_info =
            [] {
                return TindralPluginInfo{TINDRAL_API_VERSION, "failing"};
            },
    }));
    EXPECT_TRUE(host.log.contains("'failing' failed to start"));
    EXPECT_TRUE(host.widgets.windows().empty());
    // Gives a wrongly kept plugin the chance to be called.
    host.run_frames();
}

TEST(PluginLife, NothingReachesAStoppedPluginUntilItStartsAgain) {
    TestHost host;
    Plugin& sampler = *host.launch("sampler");
    ASSERT_TRUE(host.actions.invoke("sampler.open"));
    ASSERT_TRUE(host.press("Ctrl+Shift+X"));

    host.stop(sampler);
    EXPECT_FALSE(host.actions.invoke("sampler.open"));
    EXPECT_FALSE(host.press("Ctrl+Shift+X"));
    // Images count too, since the sampler uploads a picture for its list.
    EXPECT_EQ(host.widgets.node_count() + host.widgets.image_count(), 0U);

    ASSERT_TRUE(host.start(sampler));
    // The action that opens the panel is not invoked again, so the button is there only because
    // the start restored the panel.
    EXPECT_TRUE(host.user.click("Count"));
}

}  // namespace
}  // namespace tindral::host
