// Colours, measures and fonts, and the drawing of text in them.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/core/journal.hpp"
#include "sdk/plugin.h"

namespace tindral::host {

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    ImVec2 min() const { return {x, y}; }
    ImVec2 max() const { return {right(), bottom()}; }
    ImVec2 size() const { return {w, h}; }
    bool contains(ImVec2 p) const {
        return p.x >= x && p.x < right() && p.y >= y && p.y < bottom();
    }

    Rect inset(float dx, float dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    /// The strip of this height through the middle.
    Rect middle(float height) const;

    // Each takes a strip off one edge and returns it.
    Rect cut_left(float width);
    Rect cut_right(float width);
    Rect cut_top(float height);
    Rect cut_bottom(float height);
};

namespace theme {

inline constexpr ImU32 kBackdrop = IM_COL32(15, 17, 22, 255);
inline constexpr ImU32 kBar = IM_COL32(22, 25, 32, 255);
inline constexpr ImU32 kPanel = IM_COL32(29, 33, 42, 255);
inline constexpr ImU32 kPlate = IM_COL32(41, 46, 58, 255);
inline constexpr ImU32 kControl = IM_COL32(56, 63, 79, 255);
inline constexpr ImU32 kLine = IM_COL32(58, 65, 81, 255);
inline constexpr ImU32 kText = IM_COL32(228, 232, 240, 255);
inline constexpr ImU32 kMuted = IM_COL32(154, 163, 180, 255);
inline constexpr ImU32 kDisabled = IM_COL32(112, 120, 136, 255);
inline constexpr ImU32 kAccent = IM_COL32(56, 112, 214, 255);
inline constexpr ImU32 kSelection = IM_COL32(43, 66, 108, 255);
inline constexpr ImU32 kFocus = IM_COL32(128, 176, 255, 255);
inline constexpr ImU32 kHover = IM_COL32(255, 255, 255, 20);
inline constexpr ImU32 kWarning = IM_COL32(240, 190, 90, 255);
inline constexpr ImU32 kError = IM_COL32(245, 115, 110, 255);

inline constexpr float kControlHeight = 26;
inline constexpr float kControlPadding = 8;
inline constexpr float kCheckBox = 16;
inline constexpr float kGap = 8;
inline constexpr float kRounding = 4;
inline constexpr float kScrollbar = 10;

/// Loads the fonts into the current ImGui context and sets its style.
void install();

ImFont* mono_font();
ImU32 color_of(Level level);

/// One line of a wrapped text: where it starts in the text, and its length in bytes.
struct TextLine {
    std::uint32_t begin = 0;
    std::uint32_t length = 0;
};

/// A font with its colour.
struct Pen {
    ImFont* font;
    ImU32 color;

    /// For a TindralTextStyle.
    static Pen of(int style = TINDRAL_TEXT_NORMAL);
    Pen in(ImU32 other) const { return {font, other}; }

    float line_height() const { return font->FontSize + 2; }
    float width(std::string_view text) const;
    float wrapped_height(std::string_view text, float width) const;
    /// The lines of the text when it is wrapped to `width`.
    std::vector<TextLine> wrap(std::string_view text, float width) const;

    /// Wraps from the top of the box.
    void write(ImDrawList& list, Rect box, std::string_view text,
               int align = TINDRAL_ALIGN_LEFT) const;
    /// Writes the lines of a wrapped text from the top of the box, skipping those outside the
    /// list's clip rectangle.
    void write(ImDrawList& list, Rect box, std::string_view text, std::span<const TextLine> lines,
               int align = TINDRAL_ALIGN_LEFT) const;
    /// One line through the middle of the box, cut with an ellipsis.
    void write_line(ImDrawList& list, Rect box, std::string_view text,
                    int align = TINDRAL_ALIGN_LEFT) const;
};

/// Makes the box an ImGui item that can be hovered and pressed; true when it was clicked.
bool hit_area(const char* id, Rect box);

}  // namespace theme
}  // namespace tindral::host
