#include "host/desktop/layout.hpp"

#include <gtest/gtest.h>

#include "support/test_host.hpp"

namespace tindral::host {
namespace {

/// Builds trees as a plugin would and places them; measuring text needs the fonts alone.
class Placing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ImGui::CreateContext();
        theme::install();
        ImGui::GetIO().Fonts->Build();
    }
    static void TearDownTestSuite() { ImGui::DestroyContext(); }

    std::vector<Rect> place(TindralNode parent, Rect given) const {
        Layout layout(host.widgets);
        std::vector<Rect> boxes;
        for (const PlacedNode& child : layout.place(*host.widgets.find(parent), given)) {
            boxes.push_back(child.box);
        }
        return boxes;
    }

    TindralNode fill(TindralNode parent, std::initializer_list<TindralNode> children) {
        for (const TindralNode child : children) {
            plugin.ui_append_child(parent, child);
        }
        return parent;
    }

    test::TestHost host;
    sdk::Host plugin = host.client("test");
    const Rect box{0, 0, 800, 400};
};

TEST_F(Placing, ASplitGivesAHiddenSideItsRoom) {
    const TindralNode left = plugin.ui_create_column(0);
    const TindralNode right = plugin.ui_create_column(0);
    const TindralNode split = plugin.ui_create_split(left, right, 100, 200, 300);

    const std::vector<Rect> both = place(split, box);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[0].w, 200);
    EXPECT_EQ(both[1].x, 200 + Layout::kDivider);
    EXPECT_EQ(both[1].right(), box.w);

    for (const auto& [hidden, shown] : {std::pair(right, left), std::pair(left, right)}) {
        plugin.ui_set_flags(hidden, TINDRAL_NODE_HIDDEN);
        plugin.ui_set_flags(shown, TINDRAL_NODE_SHOWN);
        const std::vector<Rect> alone = place(split, box);
        ASSERT_EQ(alone.size(), 1U);
        EXPECT_EQ(alone[0].w, box.w);
    }
}

TEST_F(Placing, ARowGivesItsSpareWidthToWhatCanUseIt) {
    const TindralNode label = plugin.ui_create_label("Name", TINDRAL_TEXT_NORMAL);
    const TindralNode field = plugin.ui_create_text_input("Who");
    const TindralNode row = fill(plugin.ui_create_row(8), {label, field});

    const std::vector<Rect> placed = place(row, box);
    ASSERT_EQ(placed.size(), 2U);
    EXPECT_LT(placed[0].w, 100) << "the label keeps the width of its text";
    EXPECT_EQ(placed[1].x, placed[0].right() + 8);
    EXPECT_EQ(placed[1].right(), box.w);
}

TEST_F(Placing, ARowThatIsTooNarrowWrapsAndWrappedTextGrowsTaller) {
    const TindralNode row = plugin.ui_create_row(8);
    for (const char* label : {"Remove this one", "Bypass it for now", "Move it up", "Move down"}) {
        plugin.ui_append_child(row, plugin.ui_create_button(label, TINDRAL_BUTTON_SECONDARY));
    }
    const Rect narrow{0, 0, 260, 400};
    const std::vector<Rect> placed = place(row, narrow);
    ASSERT_EQ(placed.size(), 4U);
    EXPECT_GT(placed.back().y, placed.front().y) << "a second line";
    for (const Rect& button : placed) {
        EXPECT_LE(button.right(), narrow.w);
    }

    const std::string words(40, 'w');
    const TindralNode text = plugin.ui_create_text_block(
        (words + ' ' + words + ' ' + words).c_str(), TINDRAL_TEXT_BODY, TINDRAL_ALIGN_LEFT);
    Layout layout(host.widgets);
    const Node& block = *host.widgets.find(text);
    EXPECT_GT(layout.height(block, 300), 2 * layout.height(block, 3000));
}

}  // namespace
}  // namespace tindral::host
