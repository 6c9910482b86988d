/*
 * Turns a tree of nodes into boxes. place hands a container's box to the method for its kind,
 * which returns the boxes of the shown children; their own children take a further call. Widths
 * are settled first, from demand, which tells how narrow a node can get, how wide it would like to
 * be and whether it can use more room; heights then follow from the width. Most containers are
 * measured by placing their children in a box of no height, so that measuring and placing share
 * the same rules. Both results are cached by node id, a height together with its width.
 */
#include "host/desktop/layout.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tindral::host {
namespace {

using namespace theme;
using Kind = NodeKind;

constexpr float kNarrowestText = 110;
constexpr float kNarrowestControl = 60;
constexpr float kUsualControl = 130;
constexpr float kSliderReadout = 36;
constexpr float kLowestArea = 48;
constexpr float kBarPadding = 5;
constexpr float kButtonPadding = 7;
constexpr float kLargestSplitShare = 0.45F;

// A spacer without a size of its own stretches, and so does a separator along a row.
bool is_spring(const Node& node) {
    return node.kind == Kind::Separator || (node.kind == Kind::Spacer && node.spacing <= 0);
}

Rect inside(Rect box, const Insets& insets) {
    // Margins give way before the content does.
    const float margins = insets.left + insets.right;
    // In a box 90 wide, insets of 30 on both sides exceed a third of it, so they are halved to 15
    // each and the content keeps 60.
    const float scale = margins > box.w / 3 ? box.w / 3 / margins : 1;
    box.cut_left(std::floor(insets.left * scale));
    box.cut_right(std::floor(insets.right * scale));
    box.cut_top(insets.top);
    box.cut_bottom(insets.bottom);
    return box;
}

float bottom_of(const std::vector<PlacedNode>& placed) {
    float bottom = 0;
    for (const PlacedNode& child : placed) {
        bottom = std::max(bottom, child.box.bottom());
    }
    return bottom;
}

}  // namespace

float Layout::height(const Node& node, float width) {
    // There is one entry for each node: asking for a different width measures again and replaces
    // it.
    if (heights_[node.id].width != width) {
        heights_[node.id] = {width, measure_height(node, width)};
    }
    return heights_[node.id].height;
}

float Layout::stacked_height(const Node& node, float width) {
    // A box of no height has nothing to spare, so no child is stretched beyond its own height.
    return bottom_of(place_column(node, {0, 0, width, 0}));
}

std::vector<PlacedNode> Layout::place(const Node& node, Rect box) {
    switch (node.kind) {
        case Kind::Row: return place_row(node, box);
        case Kind::Split: return place_split(node, box);
        case Kind::DockLayout: return place_dock(node, box);
        case Kind::SizedBox:
            // A negative width means that none is set; a set one still gives way to a narrower
            // box.
            box.w = node.width >= 0 ? std::min(box.w, node.width) : box.w;
            return place_column(node, box);
        default: return place_column(node, inside(box, node.insets));
    }
}

Rect Layout::surface_box(const Node& node, Rect box) const {
    if (!in_scroll_area(node)) {
        return box;
    }
    // A surface of 400 by 200 in a box 300 wide is scaled by 0.75 to 300 by 150, which keeps its
    // proportions; a narrower one is centred, not enlarged.
    const float scale = node.width > box.w ? box.w / node.width : 1;
    const float width = std::floor(node.width * scale);
    return {box.x + std::floor((box.w - width) / 2), box.y, width, std::floor(node.height * scale)};
}

const Layout::Demand& Layout::demand(const Node& node) {
    if (!demands_.contains(node.id)) {
        // A scroll area is measured as a leaf, so that wide content does not widen it.
        const bool container = node.is_container() && node.kind != Kind::Scroll;
        const Demand measured = container ? container_demand(node) : leaf_demand(node);
        demands_.emplace(node.id, measured);
    }
    return demands_.at(node.id);
}

Layout::Demand Layout::leaf_demand(const Node& node) {
    const auto exactly = [](float width) { return Demand{width, width}; };
    switch (node.kind) {
        case Kind::Label:
        case Kind::TextBlock: {
            const float width = texts_.width(node);
            // Text can wrap: at 300 wide it may shrink to 110, while a label 80 wide keeps its 80.
            return {std::min(width, kNarrowestText), width};
        }
        case Kind::Button: return exactly(Pen::of().width(node.text) + 2 * kButtonPadding);
        case Kind::Toggle: return exactly(kCheckBox + kGap + Pen::of().width(node.text));
        case Kind::Dropdown: {
            float widest = 0;
            for (const ListRow& option : node.rows) {
                widest = std::max(widest, Pen::of().width(option.label));
            }
            return exactly(widest + 2 * kControlPadding + kControlHeight);
        }
        case Kind::Separator: return {.wider = true};
        case Kind::Spacer: return {node.spacing, node.spacing, is_spring(node)};
        case Kind::Surface:
            return in_scroll_area(node) ? Demand{kNarrowestControl, node.width}
                                        : Demand{kNarrowestControl, node.width, true, true};
        case Kind::List:
        case Kind::Scroll: return {kNarrowestControl, kUsualControl, true, true};
        default: return {kNarrowestControl, kUsualControl, true};
    }
}

Layout::Demand Layout::container_demand(const Node& node) {
    const bool side_by_side = node.kind == Kind::Row || node.kind == Kind::Split;
    Demand total{.taller = node.kind == Kind::Split || node.kind == Kind::DockLayout};
    for (const Node* child : tree_.shown_children(node)) {
        const Demand part = demand(*child);
        const float gap = total.natural > 0 ? node.spacing : 0;
        total.least = std::max(total.least, part.least);
        total.natural = side_by_side ? total.natural + gap + part.natural
                                     : std::max(total.natural, part.natural);
        // A separator inside a column must not make the whole column ask for more width; in a row
        // it does.
        total.wider |= part.wider && (side_by_side || !is_spring(*child));
        total.taller |= part.taller;
    }
    total.least += node.insets.left + node.insets.right;
    total.natural += node.insets.left + node.insets.right;
    // Children that would like 50 and 70, with a spacing of 8 and no insets, give 128, which here
    // becomes the least width as well.
    if (node.kind == Kind::Row) {
        // Keeps a row inside a row in one piece.
        total.least = total.natural;
    }
    if (node.kind == Kind::SizedBox) {
        total.taller &= node.height < 0;
        return node.width >= 0 ? Demand{node.width, node.width, false, total.taller} : total;
    }
    return total;
}

float Layout::measure_height(const Node& node, float width) {
    switch (node.kind) {
        case Kind::Label:
        case Kind::TextBlock: return texts_.height(node, width);
        case Kind::Button:
        case Kind::Toggle:
        case Kind::Dropdown:
        case Kind::TextInput: return kControlHeight;
        case Kind::TextArea:
            return kControlHeight + static_cast<float>(node.lines - 1) * Pen::of().font->FontSize;
        case Kind::Slider: return Pen::of().line_height();
        case Kind::Separator: return 1;
        case Kind::Spacer: return node.spacing;
        case Kind::List:
        case Kind::Scroll: return kLowestArea;
        case Kind::Surface:
            return in_scroll_area(node) ? surface_box(node, {0, 0, width, 0}).h : kLowestArea;
        case Kind::Split: {
            float tallest = 0;
            for (const PlacedNode& side : place_split(node, {0, 0, width, 0})) {
                tallest = std::max(tallest, height(*side.node, side.box.w));
            }
            return tallest;
        }
        case Kind::DockLayout: {
            // The slots are header, body and footer. The gaps and widths must match those in
            // place_dock, or the height measured here would not be the height used there.
            const Node* body = shown_slot(node, 1);
            return bar_height(shown_slot(node, 0), node.insets.top, width) +
                   bar_height(shown_slot(node, 2), node.insets.bottom, width) +
                   (body != nullptr ? height(*body, width - 2 * kGap) + 2 * kGap : 0);
        }
        default:
            if (node.kind == Kind::SizedBox && node.height >= 0) {
                return node.height;
            }
            // place has already moved the children below the top inset, so only the bottom one is
            // still to be added.
            return bottom_of(place(node, {0, 0, width, 0})) + node.insets.bottom;
    }
}

bool Layout::in_scroll_area(const Node& node) const {
    const Node* parent = tree_.find(node.parent);
    return parent != nullptr && (parent->kind == Kind::Scroll || in_scroll_area(*parent));
}

std::vector<PlacedNode> Layout::place_column(const Node& node, Rect box) {
    const std::vector<const Node*> children = tree_.shown_children(node);
    const bool any_taller =
        std::ranges::any_of(children, [&](auto* c) { return demand(*c).taller; });
    // Extra height goes to the children that can fill it, and to spacers only when there are none.
    // A separator is left out although is_spring accepts it: it stretches along a row, not down a
    // column.
    const auto grows = [&](const Node* child) {
        return any_taller ? demand(*child).taller
                          : child->kind == Kind::Spacer && is_spring(*child);
    };

    // One spacing is added because n children have n - 1 gaps. Heights of 20 and 30 with a spacing
    // of 4, in a box 100 high, leave 104 - 24 - 34 = 46.
    float spare = box.h + node.spacing;
    for (const Node* child : children) {
        spare -= height(*child, box.w) + node.spacing;
    }
    // At least 1, so that nothing is divided by zero when no child grows. Rounding the share down
    // can leave a few pixels over at the bottom.
    const auto growers = std::max<std::ptrdiff_t>(std::ranges::count_if(children, grows), 1);
    const float share = std::floor(std::max(spare, 0.0F) / static_cast<float>(growers));

    std::vector<PlacedNode> placed;
    for (const Node* child : children) {
        placed.push_back({child, box.cut_top(height(*child, box.w) + (grows(child) ? share : 0))});
        box.cut_top(node.spacing);
    }
    return placed;
}

std::vector<PlacedNode> Layout::place_row(const Node& node, Rect box) {
    std::vector<std::vector<const Node*>> lines(1);
    float used = 0;
    for (const Node* child : tree_.shown_children(node)) {
        // Testing used keeps a child that is too wide from leaving an empty line before it. In a
        // box 300 wide with a spacing of 10, three children of at least 110 break after the
        // second, as 240 + 110 is over 300.
        if (used > 0 && used + demand(*child).least > box.w) {
            lines.emplace_back();
            used = 0;
        }
        lines.back().push_back(child);
        used += demand(*child).least + node.spacing;
    }

    std::vector<PlacedNode> placed;
    for (const std::vector<const Node*>& line : lines) {
        const float gaps = node.spacing * (static_cast<float>(line.size()) - 1);
        const std::vector<float> widths = share_width(line, box.w - gaps);
        // A single line gets the full height of the row, so that its children can fill it; once
        // wrapped, each line is only as high as its tallest child.
        float line_height = lines.size() == 1 ? box.h : 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            line_height = std::max(line_height, height(*line[i], widths[i]));
        }
        Rect strip = box.cut_top(line_height);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Rect cell = strip.cut_left(widths[i]);
            const bool fills = demand(*line[i]).taller;
            placed.push_back({line[i], fills ? cell : cell.middle(height(*line[i], widths[i]))});
            strip.cut_left(node.spacing);
        }
        box.cut_top(node.spacing);
    }
    return placed;
}

std::vector<float> Layout::share_width(const std::vector<const Node*>& line, float width) {
    std::vector<float> widths;
    for (const Node* child : line) {
        // A slider would jump under the pointer if it moved with the length of its number.
        const bool readout = !widths.empty() && line[widths.size() - 1]->kind == Kind::Slider;
        widths.push_back(std::max(demand(*child).natural, readout ? kSliderReadout : 0));
    }
    const auto spare = [&] { return width - std::reduce(widths.begin(), widths.end()); };

    // Too wide: the widest give way first.
    for (float limit = width; spare() < 0 && limit > 0; limit -= kGap) {
        // The falling limit trims only what is above it: 300 and 80 in a width of 200, with least
        // widths of 110 and 80, end at 120 or a little less and 80. A child stops at its least
        // width, or at the whole width if that is smaller.
        for (std::size_t i = 0; i < line.size(); ++i) {
            const float least = std::min(demand(*line[i]).least, width);
            widths[i] = std::min(widths[i], std::max(limit, least));
        }
    }

    // Room to spare: it goes to the springs if there are any, else to whatever can use it.
    const bool any_spring =
        std::ranges::any_of(line, [](auto* child) { return is_spring(*child); });
    // In a row of a label, an unsized spacer and a button, the spacer takes what is left and
    // pushes the button to the right.
    const auto grows = [&](auto* child) {
        return any_spring ? is_spring(*child) : demand(*child).wider;
    };
    const auto growers = std::max<std::ptrdiff_t>(std::ranges::count_if(line, grows), 1);
    const float share = std::floor(std::max(spare(), 0.0F) / static_cast<float>(growers));
    for (std::size_t i = 0; i < line.size(); ++i) {
        widths[i] += grows(line[i]) ? share : 0;
    }
    return widths;
}

std::vector<PlacedNode> Layout::place_split(const Node& node, Rect box) const {
    const Node* left = shown_slot(node, 0);
    const Node* right = shown_slot(node, 1);
    if (left != nullptr && right != nullptr) {
        // The left side is capped by its share: 600 asked for in a box 1000 wide becomes 450.
        const float width = std::min(node.range.held(node.range.value), box.w * kLargestSplitShare);
        const Rect left_box = box.cut_left(std::floor(width));
        box.cut_left(kDivider);
        return {{left, left_box}, {right, box}};
    }
    if (const Node* only = left != nullptr ? left : right) {
        return {{only, box}};
    }
    return {};
}

std::vector<PlacedNode> Layout::place_dock(const Node& node, Rect box) {
    const Node* header = shown_slot(node, 0);
    const Node* footer = shown_slot(node, 2);
    const Rect top = box.cut_top(bar_height(header, node.insets.top, box.w));
    const Rect bottom = box.cut_bottom(bar_height(footer, node.insets.bottom, box.w));
    // This runs for an empty slot too; its null entry is dropped before the return.
    const auto centred = [&](const Node* bar, Rect strip) {
        strip = strip.inset(kGap, 0);
        return PlacedNode{bar, bar != nullptr ? strip.middle(height(*bar, strip.w)) : strip};
    };
    std::vector<PlacedNode> placed{centred(header, top),
                                   {shown_slot(node, 1), box.inset(kGap, kGap)},
                                   centred(footer, bottom)};
    std::erase_if(placed, [](const PlacedNode& part) { return part.node == nullptr; });
    return placed;
}

// Slots go by position with hidden children counted, so that hiding the header does not turn the
// body into one.
const Node* Layout::shown_slot(const Node& node, std::size_t index) const {
    const Node* child = index < node.children.size() ? tree_.find(node.children[index]) : nullptr;
    return child != nullptr && !child->hidden ? child : nullptr;
}

float Layout::bar_height(const Node* bar, float least, float width) {
    // The inset serves as the bar's least height: content 20 high needs 30 with its padding, but a
    // least of 40 wins. An empty slot takes no height, whatever its inset.
    return bar != nullptr ? std::max(least, height(*bar, width - 2 * kGap) + 2 * kBarPadding) : 0;
}

}  // namespace tindral::host
