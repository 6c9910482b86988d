/*
 * Builds node trees through plugin calls, lays them out in a given rectangle and compares the
 * resulting boxes. Each placement uses a new Layout, so flags and text set just before it count.
 * Widths of text depend on the fonts, so the tests compare boxes with each other or with the edges
 * instead of expecting exact text sizes. The last two tests hold a shortcut against the full work:
 * kept measures against fresh ones, and drawing from lines wrapped earlier against drawing that
 * wraps again.
 */
#include "host/desktop/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_host.hpp"

namespace tindral::host {
namespace {

/// Builds trees as a plugin would and places them; measuring text needs the fonts alone.
class Placing : public testing::Test {
protected:
    // Done once for the whole suite. No frame is started here that would prepare the fonts, so the
    // atlas is built by hand before text is measured.
    static void SetUpTestSuite() {
        ImGui::CreateContext();
        theme::install();
        ImGui::GetIO().Fonts->Build();
    }
    static void TearDownTestSuite() { ImGui::DestroyContext(); }

    // Returns the boxes of the direct children only. A hidden child has no box, so the size of the
    // result tells how many were placed. The parent must exist, as the lookup is dereferenced
    // unchecked.
    std::vector<Rect> place(TindralNode parent, Rect given) const {
        Layout layout(host.widgets);
        std::vector<Rect> boxes;
        for (const PlacedNode& child : layout.place(*host.widgets.find(parent), given)) {
            boxes.push_back(child.box);
        }
        return boxes;
    }

    // Returns the parent, so that calls can be nested into a tree.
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
    // In a width of 800 the left side gets its 200, and the right side takes what remains after
    // the divider.
    const TindralNode split = plugin.ui_create_split(left, right, 100, 200, 300);

    const std::vector<Rect> both = place(split, box);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[0].w, 200);
    EXPECT_EQ(both[1].x, 200 + Layout::kDivider);
    EXPECT_EQ(both[1].right(), box.w);

    // The second round must show again the side that the first one hid, or nothing would be left
    // to place.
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

    // The row is 800 wide: the field takes everything after the label and the gap of 8, up to the
    // right edge.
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
    // Too narrow for four buttons and their three gaps, so at least one has to move down, and none
    // may stick out on the right.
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

TEST_F(Placing, KeptTextMeasuresFollowEveryChangeOfTheText) {
    const TindralNode text = plugin.ui_create_text_block("short", TINDRAL_TEXT_BODY, 0);
    // This reference is held while the next statement creates more nodes and while the text
    // changes, so the widget store must not move a node once it exists.
    const Node& block = *host.widgets.find(text);
    const Node& row =
        *host.widgets.find(fill(plugin.ui_create_row(0), {text, plugin.ui_create_text_input("")}));
    // Takes both measures that depend on the text: the width a row gives it and its height when
    // wrapped at 200. The text input beside it absorbs the spare width, which leaves the text's
    // box at the size of its words.
    const auto measure = [&](Layout& layout) {
        const float width = layout.place(row, {0, 0, 4000, 100}).front().box.w;
        return std::pair(width, layout.height(block, 200));
    };
    // Outlives the Layout objects, which are made anew for each measurement as for each frame.
    // Only in this way can a measure from an earlier text turn up again.
    TextLayouts kept;
    const auto measured = [&] {
        kept.begin_frame();
        Layout layout(host.widgets, &kept);
        return measure(layout);
    };
    const auto [short_width, one_line] = measured();

    const std::string long_text = std::string(60, 'a') + ' ' + std::string(60, 'b');
    plugin.ui_set_text(text, long_text.c_str());
    const auto [long_width, two_lines] = measured();
    EXPECT_GT(long_width, short_width);
    EXPECT_GT(two_lines, one_line);

    // Same length, other letters: a cache keyed on the text's size would keep the old measures.
    plugin.ui_set_text(text, std::string(long_text.size(), 'i').c_str());
    // Works without kept measures, so its numbers come from the present text and serve as the
    // reference.
    Layout fresh(host.widgets);
    EXPECT_EQ(measured(), measure(fresh));
}

TEST_F(Placing, WrittenTextSkipsOnlyTheLinesOutsideTheClip) {
    std::string text;
    // Words 0, 37, 74 and so on end in a line break and the others in a blank, so some lines end
    // by force and others by wrapping.
    for (int word = 0; word < 400; ++word) {
        text += "word" + std::to_string(word) + (word % 37 == 0 ? "\n" : " ");
    }
    const theme::Pen pen = theme::Pen::of(TINDRAL_TEXT_BODY);
    const Rect block{10, 20, 300, pen.wrapped_height(text, 300)};
    const std::vector<theme::TextLine> lines = pen.wrap(text, block.w);
    ASSERT_GT(lines.size(), 20U);

    // Draws the block into a list of its own under the given clip and returns a copy of the
    // vertices, since the list is gone afterwards. With `kept_lines` the lines come from the
    // earlier wrap, otherwise write() has to find them itself.
    const auto vertices = [&](float top, float bottom, bool kept_lines) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        // A draw list used outside a frame needs this reset before it can take a clip rectangle or
        // vertices.
        list._ResetForNewFrame();
        list.PushClipRect({0, top}, {1000, bottom});
        if (kept_lines) {
            pen.write(list, block, text, lines);
        } else {
            pen.write(list, block, text);
        }
        return std::vector<ImDrawVert>(list.VtxBuffer.begin(), list.VtxBuffer.end());
    };
    // The texture coordinate is compared as well, because another glyph could stand at the same
    // position.
    const auto same = [](const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
        return std::ranges::equal(a, b, [](const ImDrawVert& x, const ImDrawVert& y) {
            return x.pos.x == y.pos.x && x.pos.y == y.pos.y && x.uv.x == y.uv.x;
        });
    };
    const float line = pen.line_height();
    // The clips show the whole block, end exactly at its top edge of 20, cut through lines in the
    // middle, leave its last 3 pixels, or lie just below it.
    for (const auto& [top, bottom] : {std::pair(0.0F, 10'000.0F), std::pair(0.0F, 20.0F),
                                      std::pair(20 + 5.5F * line, 20 + 9.2F * line),
                                      std::pair(block.bottom() - 3, block.bottom() + 50),
                                      std::pair(block.bottom() + 1, block.bottom() + 50)}) {
        const std::vector<ImDrawVert> kept = vertices(top, bottom, true);
        EXPECT_TRUE(same(kept, vertices(top, bottom, false))) << top << " to " << bottom;
        // Equal output alone would also pass if nothing were skipped. The three clips that start
        // below 0 must therefore give fewer vertices than the whole block.
        if (top > 0 && bottom < 10'000) {
            EXPECT_LT(kept.size(), vertices(0, 10'000, true).size());
        }
    }
}

}  // namespace
}  // namespace tindral::host
