/*
 * Cuts rectangles into strips, sets up ImGui's fonts and style, and wraps, aligns and writes text.
 * `install` must run before a `Pen` is made, because pens take their fonts from ImGui's atlas by
 * position. `wrapped_height`, `wrap` and the wrapping `write` share the line breaker
 * `for_each_line`, so a height measured at some width matches the lines drawn at that width.
 */
#include "host/desktop/theme.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>

namespace tindral::host {

// Rounding down moves the strip by whole pixels: 16 in a box of 26 starts 5 below the top.
Rect Rect::middle(float height) const {
    return {x, y + std::floor((h - height) / 2), w, height};
}

// The box shrinks first and the strip is worked out from what is left: 30 off a box at x 10 and
// 100 wide returns x 10, width 30, and leaves x 40, width 70. Nothing is clamped in any of the
// four cuts, so one larger than the box leaves a negative size.
Rect Rect::cut_left(float width) {
    x += width;
    w -= width;
    return {x - width, y, width, h};
}

// Once `w` has shrunk, `right()` is the left edge of the strip.
Rect Rect::cut_right(float width) {
    w -= width;
    return {right(), y, width, h};
}

Rect Rect::cut_top(float height) {
    y += height;
    h -= height;
    return {x, y - height, w, height};
}

Rect Rect::cut_bottom(float height) {
    h -= height;
    return {x, bottom(), w, height};
}

namespace theme {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr float kFontSize = 16;
constexpr std::string_view kEllipsis = "…";

// Latin, Greek and Cyrillic; Latin with more accents; punctuation, arrows and symbols.
constexpr ImWchar kGlyphs[] = {0x0020, 0x052F, 0x1E00, 0x1EFF, 0x2010, 0x21FF,
                               0x25A0, 0x27BF, 0xFFFD, 0xFFFD, 0};

// Positions in the font atlas, so the order has to be that of the `add_font` calls in `install`.
enum FontIndex { kRegular, kBold, kMono };

// A missing file still adds a font, ImGui's built-in one, so that the positions in `FontIndex`
// hold.
void add_font(const char* file, float size) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::filesystem::path path = std::filesystem::path(kFontFolder) / file;
    ImFontConfig config;
    config.OversampleH = 2;
    config.RasterizerMultiply = 1.15F;
    if (std::error_code ignored; std::filesystem::exists(path, ignored)) {
        // ImGui keeps the pointer to the glyph ranges until the atlas is built, so they must
        // outlive this call.
        atlas.AddFontFromFileTTF(path.c_str(), size, &config, kGlyphs);
    } else {
        atlas.AddFontDefault();
    }
}

ImFont* font_at(FontIndex index) {
    return ImGui::GetIO().Fonts->Fonts[index];
}

void set_style(ImGuiStyle& style) {
    style.WindowPadding = {kGap, kGap};
    // (26 - 16) / 2 = 5 above and below the text gives ImGui's own framed controls the height of
    // ours.
    style.FramePadding = {kControlPadding, (kControlHeight - kFontSize) / 2};
    style.ItemSpacing = {kGap + 4, kGap};
    style.FrameRounding = style.PopupRounding = style.ScrollbarRounding = kRounding;
    style.ScrollbarSize = kScrollbar;

    // A colour of 0 is fully transparent, which hides the scrollbar's background and ImGui's own
    // focus mark.
    const std::pair<ImGuiCol, ImU32> colors[] = {
        {ImGuiCol_Text, kText},           {ImGuiCol_TextDisabled, kMuted},
        {ImGuiCol_WindowBg, kPanel},      {ImGuiCol_PopupBg, kPlate},
        {ImGuiCol_MenuBarBg, kBar},       {ImGuiCol_Border, kLine},
        {ImGuiCol_TitleBg, kPlate},       {ImGuiCol_TitleBgActive, kSelection},
        {ImGuiCol_FrameBg, kPlate},       {ImGuiCol_FrameBgHovered, kControl},
        {ImGuiCol_Button, kPlate},        {ImGuiCol_ButtonHovered, kControl},
        {ImGuiCol_Header, kSelection},    {ImGuiCol_HeaderHovered, kAccent},
        {ImGuiCol_HeaderActive, kAccent}, {ImGuiCol_ScrollbarBg, 0},
        {ImGuiCol_ScrollbarGrab, kLine},  {ImGuiCol_NavHighlight, 0},
    };
    for (const auto& [index, color] : colors) {
        style.Colors[index] = ImGui::ColorConvertU32ToFloat4(color);
    }
}

/// Calls `take` with each line of the text when it is wrapped to `width`.
template <class Take>
void for_each_line(const ImFont& font, std::string_view text, float width, Take take) {
    // An empty text still gives one empty line, and a line break at the very end gives one more.
    for (bool more = true; more;) {
        const std::size_t line_break = text.find('\n');
        std::string_view paragraph = text.substr(0, line_break);
        more = line_break != std::string_view::npos;
        text.remove_prefix(more ? line_break + 1 : text.size());
        do {
            const char* fits = nullptr;
            font.CalcTextSizeA(font.FontSize, std::max(width, 2 * font.FontSize), 0,
                               paragraph.begin(), paragraph.end(), &fits);
            // With "hello world" and room for seven characters, `length` is 7, the last space up
            // to there is at 5, and the line is "hello". A space at 0 does not count, as it would
            // give an empty line.
            std::size_t length = fits - paragraph.begin();
            // Break at a space if there is one, and else inside the word.
            if (const std::size_t space = paragraph.rfind(' ', length);
                length < paragraph.size() && space != std::string_view::npos && space > 0) {
                length = space;
            }
            take(paragraph.substr(0, length));
            // The spaces at the break are dropped, so the next line starts at "world". Removing at
            // least one byte makes the loop end even when nothing fitted.
            paragraph.remove_prefix(
                std::min(paragraph.find_first_not_of(' ', std::max<std::size_t>(length, 1)),
                         paragraph.size()));
        } while (!paragraph.empty());
    }
}

// Text 41 wide in a line of 100 starts 29 in when centred and 59 in when aligned right.
void write_aligned(const Pen& pen, ImDrawList& list, Rect line, std::string_view text, int align) {
    float x = line.x;
    if (align != TINDRAL_ALIGN_LEFT) {
        x += std::floor((line.w - pen.width(text)) / (align == TINDRAL_ALIGN_CENTER ? 2.0F : 1.0F));
    }
    // An empty view may hold null pointers, and ImGui takes a null end to mean a text that ends in
    // a zero byte.
    if (!text.empty()) {
        list.AddText(pen.font, pen.font->FontSize, {x, line.y}, pen.color, text.begin(),
                     text.end());
    }
}

}  // namespace

// The first font in the atlas is ImGui's default, so the regular one also serves ImGui's own
// controls.
void install() {
    add_font("DejaVuSans.ttf", kFontSize);
    add_font("DejaVuSans-Bold.ttf", kFontSize + 1);
    add_font("DejaVuSansMono.ttf", kFontSize - 1);
    set_style(ImGui::GetStyle());
}

ImFont* mono_font() {
    return font_at(kMono);
}

ImU32 color_of(Level level) {
    if (level == Level::Info) {
        return kText;
    }
    if (level == Level::Debug) {
        return kMuted;
    }
    return level == Level::Warn ? kWarning : kError;
}

Pen Pen::of(int style) {
    return {font_at(style == TINDRAL_TEXT_TITLE ? kBold : kRegular),
            style == TINDRAL_TEXT_MUTED ? kMuted : kText};
}

float Pen::width(std::string_view text) const {
    if (text.empty()) {
        return 0;
    }
    // One more than the text takes, so that it never wraps in a box of exactly this width.
    return std::floor(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.begin(), text.end()).x) +
           1;
}

float Pen::wrapped_height(std::string_view text, float width) const {
    float height = 0;
    for_each_line(*font, text, width, [&](std::string_view) { height += line_height(); });
    return height;
}

// The lines that come in are views into `text`, so subtracting its start gives their offsets,
// which fit this text only.
std::vector<TextLine> Pen::wrap(std::string_view text, float width) const {
    std::vector<TextLine> lines;
    for_each_line(*font, text, width, [&](std::string_view line) {
        lines.push_back({static_cast<std::uint32_t>(line.data() - text.data()),
                         static_cast<std::uint32_t>(line.size())});
    });
    return lines;
}

void Pen::write(ImDrawList& list, Rect box, std::string_view text, std::span<const TextLine> lines,
                int align) const {
    const float top = list.GetClipRectMin().y;
    const float bottom = list.GetClipRectMax().y;
    // Clamping comes before the conversion, because a clip edge above the box gives a negative
    // number.
    const auto line_at = [&](float y) {
        return static_cast<std::size_t>(std::clamp(std::floor((y - box.y) / line_height()), 0.0F,
                                                   static_cast<float>(lines.size())));
    };
    // The added line height takes in the last line that is partly visible. With lines of 18 from y
    // 100 and a clip from 140 to 200, indexes 2 to 5 are written.
    for (std::size_t index = line_at(top); index < line_at(bottom + line_height()); ++index) {
        const Rect line{box.x, box.y + static_cast<float>(index) * line_height(), box.w,
                        line_height()};
        write_aligned(*this, list, line.middle(font->FontSize),
                      text.substr(lines[index].begin, lines[index].length), align);
    }
}

void Pen::write(ImDrawList& list, Rect box, std::string_view text, int align) const {
    for_each_line(*font, text, box.w, [&](std::string_view line) {
        write_aligned(*this, list, box.cut_top(line_height()).middle(font->FontSize), line, align);
    });
}

void Pen::write_line(ImDrawList& list, Rect box, std::string_view text, int align) const {
    std::string line(text);
    std::ranges::replace(line, '\n', ' ');
    if (width(line) > box.w) {
        const char* fits = nullptr;
        // Room for the ellipsis is set aside first. In a box narrower than that no character fits,
        // and the ellipsis stands alone.
        font->CalcTextSizeA(font->FontSize, box.w - width(kEllipsis), 0, line.data(),
                            line.data() + line.size(), &fits);
        line.replace(fits - line.data(), line.size(), kEllipsis);
    }
    write_aligned(*this, list, box.middle(font->FontSize), line, align);
}

// ImGui does not accept an empty button, hence the least size of 1. The button becomes ImGui's
// last item, so callers can ask `IsItemHovered` or `IsItemActive` right after.
bool hit_area(const char* id, Rect box) {
    ImGui::SetCursorScreenPos(box.min());
    return ImGui::InvisibleButton(id, {std::max(box.w, 1.0F), std::max(box.h, 1.0F)});
}

}  // namespace theme
}  // namespace tindral::host
