/*
 * Draws rows in a scrolling child window and reports the one that was pressed. Rows out of view
 * are skipped, so a long list costs little more than a short one. The selection is never changed
 * here: a press is only returned, and a new node.selected is scrolled to once.
 */
#include "host/desktop/list_view.hpp"

#include <algorithm>

namespace tindral::host {
namespace {

using namespace theme;

constexpr float kDetailedRowHeight = 48;
constexpr float kRowPadding = 5;

// Cuts the badge and a gap off the right of `line`, so the label gets the rest. The badge takes at
// most half: a text 200 wide on a line of 300 gets 150, not 212.
void draw_badge(ImDrawList& list, Rect& line, const std::string& text) {
    const Pen pen = Pen::of();
    const float width = std::min(pen.width(text) + 2 * kRowPadding + 2, line.w / 2);
    const Rect pill = line.cut_right(width).middle(pen.line_height());
    line.cut_right(kRowPadding);
    list.AddRectFilled(pill.min(), pill.max(), kControl, pill.h / 2);
    pen.write_line(list, pill, text, TINDRAL_ALIGN_CENTER);
}

void draw_row(ImDrawList& list, const Node& node, const ListRow& row, Rect box,
              Textures& textures) {
    // A detailed row of 48 keeps 38 inside its padding: a square image of 38, then 19 each for
    // detail and label.
    box = box.inset(kGap, node.detailed ? kRowPadding : 0);
    if (node.detailed && row.image != 0) {
        textures.show_image(list, row.image, box.cut_left(box.h));
        box.cut_left(kGap);
    }
    if (!row.badge.empty()) {
        draw_badge(list, box, row.badge);
    }
    if (node.detailed && !row.detail.empty()) {
        Pen::of(TINDRAL_TEXT_MUTED).write_line(list, box.cut_bottom(box.h / 2), row.detail);
    }
    Pen::of().in(row.enabled ? kText : kDisabled).write_line(list, box, row.label);
}

}  // namespace

std::optional<RowClick> draw_list(const Node& node, Rect box, Textures& textures) {
    const float row_height = node.detailed ? kDetailedRowHeight : kControlHeight + 2;
    const int row_count = static_cast<int>(node.rows.size());
    ImGui::GetWindowDrawList()->AddRectFilled(box.min(), box.max(), kBar, kRounding);

    std::optional<RowClick> click;
    box = box.inset(2, 2);
    ImGui::SetCursorScreenPos(box.min());
    // Gives the scroll bar its full range, since rows out of view are not submitted.
    ImGui::SetNextWindowContentSize({0, row_height * static_cast<float>(row_count)});
    if (ImGui::BeginChild("rows", box.size())) {
        ImDrawList& list = *ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        const auto box_of = [&](int index) {
            return Rect{origin.x, origin.y + row_height * static_cast<float>(index), width,
                        row_height};
        };

        // Starts at -1, so the first selection is scrolled to as well. After that only a change
        // scrolls, and the user can scroll away from the selection.
        int& last_selected = *ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("selected"), -1);
        if (std::exchange(last_selected, node.selected) != node.selected && node.selected >= 0) {
            scroll_into_view(box_of(node.selected));
        }

        // Scrolled by 100 with rows of 48, it starts at row 2, the first still partly in view.
        for (int index = static_cast<int>(ImGui::GetScrollY() / row_height);
             index < row_count && box_of(index).y < box.bottom(); ++index) {
            const Rect row = box_of(index);
            ImGui::PushID(index);
            hit_area("row", row);
            ImGui::PopID();
            const bool hovered = node.rows[index].enabled && ImGui::IsItemHovered();
            // A double click gives two results: a plain one at the first press, then one with
            // `twice` set.
            if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                click = RowClick{index, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)};
            }
            if (index == node.selected || hovered) {
                list.AddRectFilled(row.min(), row.max(),
                                   index == node.selected ? kSelection : kHover, kRounding);
            }
            draw_row(list, node, node.rows[index], row, textures);
        }
    }
    // ImGui needs this even when BeginChild returned false.
    ImGui::EndChild();
    return click;
}

void scroll_into_view(Rect box) {
    const float top = ImGui::GetWindowPos().y;
    const float bottom = top + ImGui::GetWindowHeight();
    // In a window from 100 to 400, a box from 390 to 438 scrolls down by 38.
    if (box.y < top) {
        ImGui::SetScrollY(ImGui::GetScrollY() - (top - box.y));
    } else if (box.bottom() > bottom) {
        ImGui::SetScrollY(ImGui::GetScrollY() + (box.bottom() - bottom));
    }
}

}  // namespace tindral::host
