#pragma once

#include <optional>

#include "host/desktop/textures.hpp"

namespace tindral::host {

struct RowClick {
    int index = 0;
    bool twice = false;
};

/// Draws a list, keeps a selection that has moved in view, and tells which row was clicked.
std::optional<RowClick> draw_list(const Node& node, Rect box, Textures& textures);

/// Scrolls the current ImGui window just far enough to show the box.
void scroll_into_view(Rect box);

}  // namespace tindral::host
