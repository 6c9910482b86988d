/*
 * Draws a window's tree of nodes into the current ImGui window and collects what the user does to
 * it. `begin_frame` has to come first, since it makes the layout and finds the focused node that
 * the rest use. `draw` then goes down the tree: `draw_node` picks the drawing by the node's kind,
 * and containers get their children's boxes from the layout and come back to it. Clicks and edits
 * are queued with `later`; `end_frame` runs them once the walk is over and then renders surfaces.
 */
#include "host/desktop/widget_view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/desktop/list_view.hpp"

namespace tindral::host {
namespace {

using namespace theme;
using Kind = NodeKind;

constexpr float kKnobRadius = 7;
constexpr float kTrackHeight = 4;
constexpr float kWindowPadding = 12;

// Asked for on every use, because inside a scroll area's child window the current list is a
// different one.
ImDrawList& canvas() {
    return *ImGui::GetWindowDrawList();
}

void fill(Rect box, ImU32 color, float rounding = kRounding) {
    canvas().AddRectFilled(box.min(), box.max(), color, rounding);
}

/// A dock layout runs to the window's edges; anything else keeps away from them.
float padding_of(const Node& root) {
    return root.kind == Kind::DockLayout ? 0 : kWindowPadding;
}

}  // namespace

void WidgetView::begin_frame() {
    texts_.begin_frame();
    layout_.emplace(core_.widgets, &texts_);
    textures_.begin_frame();
    fields_.begin_frame();
    focused_ = core_.widgets.focused_node();
}

bool WidgetView::end_frame() {
    // Noted before the reactions run, since one of them may remove the node. When they move the
    // focus, the next frame sees a different id and scrolls that node into view.
    last_focused_ = focused_ != nullptr ? focused_->id : 0;
    // Taking the queue out first lets a reaction call `later` without disturbing the loop; what it
    // adds runs at the end of the next frame.
    for (const std::function<void()>& reaction : std::exchange(reactions_, {})) {
        reaction();
    }
    return textures_.render_surfaces();
}

void WidgetView::draw(const Window& window, Rect box) {
    if (const Node* root = core_.widgets.find(window.root); root != nullptr && !root->hidden) {
        draw_node(*root, box.inset(padding_of(*root), padding_of(*root)));
    }
}

// The content is measured at the width that `draw` will give it: 200 with a padding of 12 leaves
// 176, and 24 is added to the height.
float WidgetView::height(const Window& window, float width) {
    const Node* root = core_.widgets.find(window.root);
    if (root == nullptr) {
        return 0;
    }
    const float padding = 2 * padding_of(*root);
    return layout_->height(*root, width - padding) + padding;
}

void WidgetView::draw_node(const Node& node, Rect box) {
    // This comes before the visibility test, which would end the call for a node that is scrolled
    // out of sight. It happens only when the focus has just arrived, so that the user can scroll
    // away again.
    if (&node == focused_ && node.id != last_focused_) {
        scroll_into_view(box);
    }
    if (box.w < 1 || !ImGui::IsRectVisible(box.min(), box.max())) {
        return;
    }
    // Lets nodes share fixed names such as "click". The cases leave with `break` and not `return`,
    // so that `PopID` is reached.
    ImGui::PushID(static_cast<int>(node.id));
    switch (node.kind) {
        case Kind::Scroll: draw_scroll(node, box); break;
        case Kind::Split: draw_split(node, box); break;
        case Kind::DockLayout: draw_dock(node, box); break;
        case Kind::Separator: draw_separator(node, box); break;
        case Kind::Button: draw_button(node, box); break;
        case Kind::Toggle: draw_toggle(node, box); break;
        case Kind::Slider: draw_slider(node, box); break;
        case Kind::Dropdown: draw_dropdown(node, box); break;
        case Kind::List: draw_rows(node, box); break;
        case Kind::TextInput:
        case Kind::TextArea: draw_field(node, box); break;
        case Kind::Label:
        case Kind::TextBlock: texts_.write(canvas(), node, box); break;
        case Kind::Surface:
            textures_.show_surface(canvas(), node.id, layout_->surface_box(node, box));
            break;
        case Kind::Card:
            fill(box, kPlate, node.radius);
            if (node.border > 0) {
                canvas().AddRect(box.min(), box.max(), kLine, node.radius, 0, node.border);
            }
            draw_children(node, box);
            break;
        case Kind::Clickable:
            // ImGui gives the pointer to the first of overlapping items, so a button among the
            // children gets it before the area around it does.
            draw_children(node, box);
            if (click_area(node, box)) {
                fill(box, kHover);
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            }
            break;
        default: draw_children(node, box); break;
    }
    ImGui::PopID();
    if (&node == focused_) {
        // A toggle's ring is 3 wider on each side, as its check box starts right at the edge of
        // the box.
        const Rect ring = node.kind == Kind::Toggle ? box.inset(-3, 0) : box;
        canvas().AddRect(ring.min(), ring.max(), kFocus, kRounding);
    }
}

void WidgetView::draw_children(const Node& node, Rect box) {
    for (const PlacedNode& child : layout_->place(node, box)) {
        draw_node(*child.node, child.box);
    }
}

void WidgetView::draw_scroll(const Node& node, Rect box) {
    // The scrollbar's room is always kept, so that its coming and going rewraps nothing.
    const float width = box.w - kScrollbar - 2;
    const float height = layout_->stacked_height(node, width);
    ImGui::SetCursorScreenPos(box.min());
    // The nodes are placed by hand, so ImGui is told the height of the content.
    ImGui::SetNextWindowContentSize({0, height});
    if (ImGui::BeginChild("scroll", box.size())) {
        // Clearing the flag makes the jump happen once. While the child window is out of sight,
        // the flag stays set.
        if (std::exchange(core_.widgets.find(node.id)->scroll_to_end, false)) {
            ImGui::SetScrollY(height);
        }
        // The cursor's start has the scroll offset in it, so the content moves as a whole when it
        // is placed from here.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        draw_children(node, {origin.x, origin.y, width, height});
    }
    // ImGui wants this call even when `BeginChild` returned false.
    ImGui::EndChild();
}

void WidgetView::draw_split(const Node& node, Rect box) {
    draw_children(node, box);
    const std::vector<PlacedNode> sides = layout_->place(node, box);
    if (sides.size() < 2) {
        return;
    }
    // The line is 1 wide, but the area that takes the pointer reaches 4 further on either side, 9
    // in all.
    const Rect divider{sides[0].box.right() + kGap, box.y, 1, box.h};
    hit_area("divider", divider.inset(-kGap / 2, 0));
    const bool in_hand = ImGui::IsItemHovered() || ImGui::IsItemActive();
    fill(divider, in_hand ? kFocus : kLine, 0);
    if (in_hand) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
    if (ImGui::IsItemActive()) {
        // Only a number in the tree changes and no plugin is called, so this need not wait for
        // `end_frame`.
        Range& width = core_.widgets.find(node.id)->range;
        // The gap is taken off so that the line stays under the pointer: with the box at 100 and
        // the pointer at 340, the width asked for is 232.
        width.value = width.held(ImGui::GetMousePos().x - box.x - kGap);
    }
}

void WidgetView::draw_dock(const Node& node, Rect box) {
    for (const PlacedNode& part : layout_->place(node, box)) {
        if (part.node->id != node.children[1]) {
            draw_node(*part.node, part.box);
            continue;
        }
        // The second child's part grows by the gap on every side. Each line is cut from a copy, so
        // `body` stays whole for the clipping.
        const Rect body = part.box.inset(-kGap, -kGap);
        fill(Rect(body).cut_top(1), kLine, 0);
        fill(Rect(body).cut_bottom(1), kLine, 0);
        ImGui::PushClipRect(body.min(), body.max(), true);
        draw_node(*part.node, part.box);
        ImGui::PopClipRect();
    }
}

// In a row, a separator has a box but draws nothing.
void WidgetView::draw_separator(const Node& node, Rect box) const {
    if (const Node* parent = core_.widgets.find(node.parent);
        parent == nullptr || parent->kind != Kind::Row) {
        fill(box, kLine, 0);
    }
}

void WidgetView::draw_button(const Node& node, Rect box) {
    if (node.style == TINDRAL_BUTTON_QUIET) {
        canvas().AddRect(box.min(), box.max(), kLine, kRounding);
    } else {
        fill(box, node.style == TINDRAL_BUTTON_PRIMARY ? kAccent : kControl);
    }
    // The tint lies over the background and under the label, which is written last.
    if (click_area(node, box)) {
        fill(box, kHover);
    }
    Pen::of().write_line(canvas(), box, node.text, TINDRAL_ALIGN_CENTER);
}

void WidgetView::draw_toggle(const Node& node, Rect box) {
    // The label takes clicks too, so this comes before the mark is cut off the box.
    const bool hovered = click_area(node, box);
    const Rect mark = box.cut_left(kCheckBox).middle(kCheckBox);
    fill(mark, node.checked ? kAccent : kBackdrop);
    canvas().AddRect(mark.min(), mark.max(), hovered ? kFocus : kDisabled, kRounding);
    if (node.checked) {
        const ImVec2 tick[] = {
            {mark.x + 4, mark.y + 8}, {mark.x + 7, mark.y + 11}, {mark.x + 12, mark.y + 5}};
        canvas().AddPolyline(tick, std::size(tick), kText, 0, 2);
    }
    box.cut_left(kGap);
    Pen::of().write_line(canvas(), box, node.text);
}

void WidgetView::draw_slider(const Node& node, Rect box) {
    const Range& range = node.range;
    // The inset is one more than the knob's radius, so the knob stays inside the box at both ends.
    const Rect track = box.inset(kKnobRadius + 1, 0).middle(kTrackHeight);
    hit_area("slider", box);
    // A press sets the value at once; after that only sideways movement does, so a knob held still
    // sends nothing.
    if (ImGui::IsItemActivated() || (ImGui::IsItemActive() && ImGui::GetIO().MouseDelta.x != 0)) {
        // With a track from 108 and 200 wide, a pointer at 158 is 0.25 along, which is 20 in a
        // range of 0 to 80 before snapping.
        const float along = (ImGui::GetMousePos().x - track.x) / track.w;
        // The id is kept and not the node, which an earlier reaction may have removed.
        later([this, id = node.id, value = range.snapped(std::lerp(range.min, range.max, along))] {
            core_.input.slide(id, value);
        });
    }
    // An empty range would divide by zero, so its knob stands at the left.
    const float share = range.max != range.min
                            ? (range.held(range.value) - range.min) / (range.max - range.min)
                            : 0;
    const Rect filled = Rect(track).cut_left(std::floor(track.w * share));
    fill(track, kControl);
    fill(filled, kAccent);
    canvas().AddCircleFilled({filled.right(), track.y + track.h / 2}, kKnobRadius,
                             ImGui::IsItemHovered() || ImGui::IsItemActive() ? kFocus : kText);
}

void WidgetView::draw_dropdown(const Node& node, Rect box) {
    ImGui::SetCursorScreenPos(box.min());
    ImGui::SetNextItemWidth(box.w);
    // A selection without a row shows an empty box.
    const char* chosen = node.has_row(node.selected) ? node.rows[node.selected].label.c_str() : "";
    if (!ImGui::BeginCombo("##dropdown", chosen, ImGuiComboFlags_HeightLarge)) {
        return;
    }
    for (int index = 0; node.has_row(index); ++index) {
        // Rows with equal labels would otherwise be one item to ImGui.
        ImGui::PushID(index);
        if (ImGui::Selectable(node.rows[index].label.c_str(), index == node.selected)) {
            later([this, id = node.id, index] { core_.input.select(id, index); });
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void WidgetView::draw_rows(const Node& node, Rect box) {
    if (const std::optional<RowClick> click = draw_list(node, box, textures_)) {
        // On a double click, the row is selected first and then the list is activated.
        later([this, id = node.id, click = *click] {
            core_.input.select(id, click.index);
            if (click.twice) {
                core_.input.activate(id);
            }
        });
    }
}

void WidgetView::draw_field(const Node& node, Rect box) {
    const FieldEditor::Outcome outcome = fields_.draw(node, box, &node == focused_);
    // When new text and a click come in one frame, only the edit is sent.
    if (outcome.new_text) {
        later([this, id = node.id, text = *outcome.new_text] { core_.input.edit(id, text); });
    } else if (outcome.clicked) {
        later([this, id = node.id] { core_.input.focus(id); });
    }
}

// The result tells of hovering, while a click is queued here. No other item may come between the
// two calls, as `IsItemHovered` asks about the last one.
bool WidgetView::click_area(const Node& node, Rect box) {
    if (hit_area("click", box)) {
        later([this, id = node.id] { core_.input.click(id); });
    }
    return ImGui::IsItemHovered();
}

}  // namespace tindral::host
