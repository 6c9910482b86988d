/*
 * Runs the plugin's exported function table through its life as a host would: query, start,
 * frames, saving a pane, shutdown and starting again. A test host gathers the log, settings,
 * actions and what the user sees, and the tests judge the plugin by these. Starting needs a live
 * GL context, so the test that expects a failed start makes none.
 */
#include <gmock/gmock.h>

#include "parley/entry_points.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::parley {
namespace {

TEST(Plugin, IntroducesItselfAsParleyForThisVersionOfTheInterface) {
    const TindralPluginInfo info = plugin_exports().plugin_get_info();
    EXPECT_EQ(info.api_version, 16);
    EXPECT_STREQ(info.id, "parley");
    EXPECT_STREQ(info.version, "0.4.0");
}

TEST(Plugin, WithoutOpenGlItFailsAndLeavesTheSettingsAlone) {
    test::TestHost host;
    host.settings.set_config("parley", R"({"username":"Ann"})");
    host::Plugin* plugin = host.add(plugin_exports());
    EXPECT_FALSE(host.start(*plugin));
    EXPECT_TRUE(host.log.contains("[error] parley: Failed to load GL"));

    // Both calls must cope with a plugin that never started, and shutdown must not write defaults
    // over the stored settings.
    plugin->exports.plugin_on_frame(plugin, 1);
    plugin->exports.plugin_shutdown(plugin);
    EXPECT_STREQ(host.settings.config("parley"), R"({"username":"Ann"})");
}

TEST(Plugin, StartsAgainWithItsPanelAndDraft) {
    const test::GlContext context;
    test::TestHost host;
    host::Plugin* plugin = host.launch(plugin_exports());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(host.actions.all().size(), 6);
    ASSERT_TRUE(host.create_pane(*plugin));
    ASSERT_TRUE(host.user.type("Type a message", "with nobody selected"));
    host.events.raise("theme.changed", "");
    host.run_frames();

    // The draft has to survive the stop, and the second start must read the device identity that
    // the first one left.
    host.stop(*plugin);
    ASSERT_TRUE(host.start(*plugin));
    host.run_frames();
    EXPECT_TRUE(host.user.sees("with nobody selected"));
    EXPECT_TRUE(host.log.contains("loaded existing device identity"));
}

TEST(Plugin, WhatItHandedToTheHostOutlivesItsShutdown) {
    const test::GlContext context;
    test::TestHost host;
    host::Plugin* plugin = host.launch(plugin_exports());
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(host.create_pane(*plugin));
    // Read only after shutdown, so the text must not live in anything that shutdown frees.
    const char* pane_state = plugin->exports.plugin_save_pane_state(plugin, 1);

    plugin->exports.plugin_shutdown(plugin);
    EXPECT_STREQ(pane_state, R"({"room":"main","scroll_offset":0})");
    for (const char* action : {"parley.add_demo_peer", "parley.compose"}) {
        EXPECT_TRUE(host.actions.invoke(action));
    }
    EXPECT_TRUE(host.user.sees("demo-peer"));
}

}  // namespace
}  // namespace tindral::plugin::parley
