/*
 * Builds widget trees through a plugin's client, then acts on them as the user or the plugin would
 * and checks which callbacks fire and which nodes remain. The fixture gives each test a panel
 * whose root is a column, and show hangs a node under that column. Callbacks run the fixture's
 * public methods, which change the tree or leave a trace in events or heard. The keyboard test
 * instead launches a pane in a host of its own and reads that host's log.
 */
#include <gtest/gtest.h>

#include "sdk/callback.hpp"
#include "support/test_host.hpp"

namespace tindral::host {
namespace {

class HostWidgets : public testing::Test {
public:
    // Public, like the other callbacks, because a test is a derived class and may not form a
    // pointer such as &HostWidgets::rebuild to a protected member.
    void rebuild() {
        plugin.ui_clear_children(column);
        plugin.ui_append_child(column, plugin.ui_create_label("Rebuilt", TINDRAL_TEXT_NORMAL));
    }
    void close() { plugin.ui_close_panel(panel); }
    void record() { events += "fired;"; }
    void hear(const char* text) { heard = text; }
    void record_focus(int id, int focused) { events += std::to_string(id) + (focused ? "+" : "-"); }

protected:
    void SetUp() override { plugin.ui_set_panel_root(panel, column); }

    TindralNode show(TindralNode node) {
        plugin.ui_append_child(column, node);
        return node;
    }

    test::TestHost host;
    sdk::Host plugin = host.client("test");
    int panel = plugin.ui_create_panel("left", "Panel", 0.3F);
    TindralNode column = plugin.ui_create_column(0);
    std::string events;
    std::string heard;
};

TEST_F(HostWidgets, ACallbackMayRebuildOrCloseItsOwnTree) {
    const TindralNode list = show(plugin.ui_create_list());
    const TindralListItem row{.label = "Row", .enabled = 1};
    plugin.ui_set_list_items(list, &row, 1);
    plugin.ui_on_select(list, sdk::method<&HostWidgets::rebuild>, this);
    plugin.ui_on_activate(list, sdk::method<&HostWidgets::record>, this);
    // Activating a row selects it first. That callback clears the column and the list with it, so
    // the activation that would follow finds no list and records nothing.
    ASSERT_TRUE(host.user.activate("Row"));
    EXPECT_EQ(events, "");

    // The list's handle is stale by now. Writing to it or attaching it must do nothing, which
    // leaves two nodes, the column and the new label.
    plugin.ui_set_text(list, "Stale");
    plugin.ui_append_child(column, list);
    EXPECT_TRUE(host.user.sees("Rebuilt"));
    EXPECT_EQ(host.widgets.node_count(), 2U);

    plugin.ui_on_click(show(plugin.ui_create_button("Close", 0)), sdk::method<&HostWidgets::close>,
                       this);
    ASSERT_TRUE(host.user.click("Close"));
    EXPECT_FALSE(plugin.ui_panel_is_open(panel));
    EXPECT_EQ(host.widgets.node_count(), 0U);
}

// Counts levels from the node down, the node included: 0 for an unknown node, 1 for a leaf. It
// recurses once per level, so a tree without a bound could exhaust the stack here.
std::size_t depth_of(const WidgetTree& tree, TindralNode node) {
    const Node* found = tree.find(node);
    std::size_t deepest = 0;
    for (const TindralNode child :
         found != nullptr ? found->children : std::vector<TindralNode>{}) {
        deepest = std::max(deepest, depth_of(tree, child));
    }
    return found != nullptr ? deepest + 1 : 0;
}

TEST_F(HostWidgets, NestingStopsAtTheDeepestWhicheverWayATreeIsBuilt) {
    constexpr int kLevels = 30'000;
    TindralNode down = column;
    for (int level = 0; level < kLevels; ++level) {
        const TindralNode inner = plugin.ui_create_column(0);
        plugin.ui_append_child(down, inner);
        down = inner;
    }
    // Built from the leaf upwards, a tree gets too deep by its own height and not by where it
    // hangs, so checking the parent's depth alone would miss it.
    TindralNode up = plugin.ui_create_label("Deepest", TINDRAL_TEXT_NORMAL);
    for (int level = 0; level < kLevels; ++level) {
        const TindralNode outer = plugin.ui_create_column(0);
        plugin.ui_append_child(outer, up);
        up = outer;
    }
    TindralNode split = plugin.ui_create_label("Split", TINDRAL_TEXT_NORMAL);
    for (int level = 0; level < kLevels; ++level) {
        split = plugin.ui_create_split(split, plugin.ui_create_column(0), 10, 20, 30);
    }
    show(up);
    show(split);
    EXPECT_LE(depth_of(host.widgets, column), WidgetTree::kDeepest);
    // What lay too deep to attach is left out, and walking what is shown ends.
    EXPECT_FALSE(host.user.sees("Split"));
}

TEST_F(HostWidgets, AFieldHoldsWhatItsPluginCanTakeAndALongerPasteIsCutWithANotice) {
    const TindralNode search = show(plugin.ui_create_text_input("Search"));
    const TindralNode message = show(plugin.ui_create_text_area("Message", 3));
    // Nine bytes have room for the 8 letters and one byte of the ë, so that text is cut to 8.
    plugin.ui_set_max_length(search, 9);
    plugin.ui_on_text_change(message, sdk::method<&HostWidgets::hear>, this);

    const std::string pasted(10 << 20, 'p');
    const auto text_of = [&](TindralNode field) {
        std::string text(kDefaultFieldLength + 1, '\0');
        text.resize(plugin.ui_get_text(field, text.data(), static_cast<int>(text.size())));
        return text;
    };
    const struct {
        TindralNode field;
        const char* placeholder;
        std::string typed;
        std::string kept;
    } cases[] = {
        {search, "Search", "abcdefghë", "abcdefgh"},  // not inside the ë's two bytes
        {search, "Search", "Zoë", "Zoë"},
        {message, "Message", pasted, pasted.substr(0, kDefaultFieldLength)},
    };
    for (const auto& edit : cases) {
        ASSERT_TRUE(host.user.type(edit.placeholder, edit.typed));
        EXPECT_EQ(text_of(edit.field), edit.kept) << edit.placeholder;
    }
    EXPECT_EQ(heard, pasted.substr(0, kDefaultFieldLength));
    EXPECT_TRUE(host.notices.contains("The text was cut to 8 bytes"));
    EXPECT_TRUE(host.notices.contains("The text was cut to 65536 bytes"));

    // What the plugin writes itself is its own affair.
    plugin.ui_set_text(search, "a longer text than nine");
    EXPECT_EQ(text_of(search), "a longer text than nine");
}

TEST_F(HostWidgets, ValuesWrittenByThePluginFireNoCallback) {
    const TindralNode field = show(plugin.ui_create_text_input("Field"));
    const TindralNode toggle = show(plugin.ui_create_toggle("Toggle", 0));
    const TindralNode slider = show(plugin.ui_create_slider(0, 1, 0, 0.1F));
    plugin.ui_on_text_change(field, sdk::method<&HostWidgets::record>, this);
    plugin.ui_on_toggle(toggle, sdk::method<&HostWidgets::record>, this);
    plugin.ui_on_value_change(slider, sdk::method<&HostWidgets::record>, this);

    plugin.ui_set_text(field, "né");
    plugin.ui_set_checked(toggle, 1);
    plugin.ui_set_value(slider, 1);
    host.run_frames();
    EXPECT_EQ(events, "");

    char text[3];
    // Three bytes leave two beside the terminator, and after the n the é would need both, so it is
    // left out whole and the length is 1.
    EXPECT_EQ(plugin.ui_get_text(field, text, 3), 1);
    EXPECT_STREQ(text, "n");
}

TEST_F(HostWidgets, ATreeNeverGetsALoopOrASharedNode) {
    const TindralNode outer = plugin.ui_create_group();
    const TindralNode inner = plugin.ui_create_group();
    plugin.ui_append_child(outer, inner);
    // Would close a loop, as outer already contains inner. Moving the root column into inner must
    // fail too, or outer could not be shown under it, and showing inner must not make it appear
    // twice. What is shown is column, outer and inner.
    plugin.ui_append_child(inner, outer);
    plugin.ui_append_child(inner, column);
    show(outer);
    show(inner);
    EXPECT_EQ(host.user.shown().size(), 3U);
}

TEST_F(HostWidgets, PanelsHearOfTheFocusBetweenOperationsOnly) {
    plugin.ui_set_panel_focus_handler(panel, sdk::method<&HostWidgets::record_focus>, this);
    host.run_frames();
    const int dialog = plugin.ui_create_dialog("Dialog", 100, 100, 0);
    // The dialog is open, but the panel hears that it lost the focus at the next frame and not
    // from inside the call that opened the dialog. The 1 is the panel's id.
    EXPECT_EQ(events, "1+");
    host.run_frames();
    EXPECT_FALSE(plugin.ui_panel_has_focus(panel));

    ASSERT_TRUE(host.press("Escape"));
    host.run_frames();
    EXPECT_FALSE(plugin.ui_dialog_is_open(dialog));
    EXPECT_EQ(events, "1+1-1+");
}

TEST(HostKeyboard, ReachesAndWorksEveryControl) {
    test::TestHost host;
    ASSERT_TRUE(host.create_pane(*host.launch("sampler")));

    const std::pair<std::vector<const char*>, const char*> steps[] = {
        {{"X"}, "swallowed X"},
        {{"Tab", "Tab", "Tab", "Down"}, "selected 1 Green"},
        {{"Tab", "Space"}, "toggled 1"},
        {{"Tab", "End"}, "selected 1 A title"},
        {{"Home"}, "selected 0 Crème brûlée"},
        {{"Down", "Down", "Enter"}, "activated"},
        {{"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Left"}, "slid to 4.5;"},
        {{"Ctrl+Shift+X", "Tab", "Tab", "Right"}, "u_second = 5;"},
    };
    // The focus carries over from one step to the next, so the steps depend on their order, and a
    // key added to one moves the starting point of those after it.
    for (const auto& [keys, logged] : steps) {
        for (const char* key : keys) {
            EXPECT_TRUE(host.press(key)) << key;
        }
        EXPECT_TRUE(host.log.contains(logged)) << logged;
    }
    EXPECT_FALSE(host.log.contains("Disabled"));
}

}  // namespace
}  // namespace tindral::host
