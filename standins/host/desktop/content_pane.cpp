/*
 * Wraps the log's entries into lines that fit the pane and paints them with a background, a cursor
 * and a scrollbar. Each frame, draw() first measures the font cell and the row count, then takes
 * new entries, then scrolls; the later steps read what the earlier ones set. The four layers go
 * straight into the window's draw list, or through compose() into offscreen targets when effects
 * are attached. The scroll position is counted back from the newest line, so zero means that the
 * view follows the log.
 */
#include "host/desktop/content_pane.hpp"

#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>

#include "host/desktop/textures.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

using namespace theme;

constexpr const char* kCopySource =
#include "shaders/copy.glsl.inc"
    ;

// Back to front: both the direct path and compose() paint in this order, so a later layer covers
// an earlier one.
constexpr int kLayers[] = {TINDRAL_LAYER_BACKGROUND, TINDRAL_LAYER_CONTENT, TINDRAL_LAYER_CURSOR,
                           TINDRAL_LAYER_SCROLLBAR};

constexpr ImU32 kBackground = IM_COL32(22, 26, 36, 255);
constexpr ImU32 kGrid = IM_COL32(34, 40, 54, 255);
constexpr ImU32 kThumb = IM_COL32(200, 208, 224, 77);
constexpr int kGridPitch = 36;
constexpr float kMargin = 10;
constexpr float kShortestThumb = 30;
constexpr int kRowsPerWheelStep = 3;
constexpr std::size_t kFewestColumns = 8;

// The loop runs to the longer side, so on the shorter axis some lines start beyond the box and
// only the list's clip rectangle can hide them.
void paint_background(ImDrawList& list, Rect box) {
    list.AddRectFilled(box.min(), box.max(), kBackground);
    for (int offset = kGridPitch; offset < static_cast<int>(std::max(box.w, box.h));
         offset += kGridPitch) {
        const float x = box.x + static_cast<float>(offset);
        const float y = box.y + static_cast<float>(offset);
        list.AddRectFilled({x, box.y}, {x + 1, box.bottom()}, kGrid);
        list.AddRectFilled({box.x, y}, {box.right(), y + 1}, kGrid);
    }
}

/// As much of the text as one line holds, ending behind a space if it must be broken.
std::string_view first_line(std::string_view text, std::size_t columns) {
    text = text.substr(0, text.find('\n'));
    const std::string_view fitting = sdk::cut_utf8(text, columns);
    const std::size_t space = fitting.rfind(' ');
    const bool breaks_at_space = fitting.size() < text.size() && space != std::string_view::npos;
    // The space stays on the line that it ends, so the next line starts with a word. With 8
    // columns "hello world" gives "hello " and leaves "world"; a word longer than the line is cut
    // where the columns end.
    return breaks_at_space ? fitting.substr(0, space + 1) : fitting;
}

Rect scrollbar_track(Rect box) {
    return box.inset(6, 6).cut_right(kScrollbar - 2);
}

}  // namespace

ContentPane::ContentPane(const Journal& log, GlEffects& effects)
    : log_(log), effects_(effects), copy_(*ImagePass::compile(kCopySource)) {}

void ContentPane::draw(Rect box, float time) {
    cell_ = {mono_font()->GetCharAdvance('M'), Pen{mono_font(), kText}.line_height()};
    rows_ = std::max(1, static_cast<int>((box.h - 2 * kMargin) / cell_.y));
    // Held at zero before the conversion to an unsigned type, which is undefined for a negative
    // number. The column taken off leaves room for the cursor behind a full line.
    const float columns = std::max(0.0F, (box.w - 2 * kMargin - kScrollbar) / cell_.x - 1);
    take_new_entries(std::max(kFewestColumns, static_cast<std::size_t>(columns)));
    scroll(box);

    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (effects_.any_attached()) {
        const EffectFrame frame{
            static_cast<int>(box.w), static_cast<int>(box.h), time, {cell_.x, cell_.y}};
        // paint_onto() draws upside down, so ImGui's default texture coordinates, with v = 0 at
        // the top, show the image upright.
        list.AddImage(as_imgui_texture(compose(frame)), box.min(), box.max());
        return;
    }
    for (const int layer : kLayers) {
        paint(layer, list, box);
    }
}

// An entry is wrapped once and kept. Only a new width discards the lines, reads the log from the
// start again and returns the view to the end.
void ContentPane::take_new_entries(std::size_t columns) {
    if (std::exchange(columns_, columns) != columns) {
        lines_.clear();
        log_position_ = 0;
        rows_back_ = 0;
    }
    for (const Entry& entry : log_.read_from(log_position_)) {
        const std::string text = entry.source + ": " + entry.message;
        for (std::string_view rest = text; !rest.empty();) {
            const std::string_view line = first_line(rest, columns_);
            lines_.push_back({std::string(line), entry.level});
            // While the view is scrolled up, each new line moves it one further from the end, so
            // the same text stays in sight: 5 rows back become 8 after three new lines. At zero it
            // stays zero and follows the log.
            rows_back_ += rows_back_ > 0 ? 1 : 0;
            rest.remove_prefix(line.size());
            // first_line() leaves the newline behind, so it is dropped here. An empty line must
            // also consume a byte, or the loop would not end: "a\n\nb" becomes "a", "" and "b".
            if (line.empty() || rest.starts_with('\n')) {
                rest.remove_prefix(1);
            }
        }
    }
    while (lines_.size() > Journal::kCapacity) {
        lines_.pop_front();
    }
}

void ContentPane::scroll(Rect box) {
    if (ImGui::IsWindowHovered()) {
        rows_back_ += static_cast<int>(ImGui::GetIO().MouseWheel * kRowsPerWheelStep);
    }
    const Rect track = scrollbar_track(box);
    // The hit area is 4 wider than the track on both sides. IsItemActive() below asks about the
    // last item, so no other item may come between.
    hit_area("scrollbar", track.inset(-4, 0));
    if (const float travel = track.h - thumb(box).h; ImGui::IsItemActive() && travel > 0) {
        // Half the thumb is taken off so that its centre follows the pointer. On a track of 400
        // with a thumb of 100, a pointer 200 down gives (200 - 50) / 300 = 0.5, which is half of
        // the hidden rows.
        const float along = (ImGui::GetMousePos().y - track.y - thumb(box).h / 2) / travel;
        rows_back_ = static_cast<int>((1 - std::clamp(along, 0.0F, 1.0F)) *
                                      static_cast<float>(last_first_row()));
    }
    // Needed even without input, because lines may have been dropped or the pane may have grown.
    // first_row() relies on it to stay in range.
    rows_back_ = std::clamp(rows_back_, 0, last_first_row());
}

void ContentPane::paint(int layer, ImDrawList& list, Rect box) const {
    if (layer == TINDRAL_LAYER_BACKGROUND) {
        paint_background(list, box);
    } else if (layer == TINDRAL_LAYER_CONTENT) {
        paint_text(list, box);
    } else if (layer == TINDRAL_LAYER_SCROLLBAR) {
        list.AddRectFilled(thumb(box).min(), thumb(box).max(), kThumb, kRounding);
    } else if (rows_back_ == 0) {
        // The cursor stands behind the newest line's text and shows only while the view is at the
        // end. Without lines it stands in the top left corner.
        const float indent = lines_.empty() ? 0 : Pen{mono_font(), kText}.width(lines_.back().text);
        const auto row =
            static_cast<float>(std::max(0, static_cast<int>(lines_.size()) - 1 - first_row()));
        const Rect cursor{box.x + kMargin + indent, box.y + kMargin + row * cell_.y,
                          std::round(cell_.x), cell_.y};
        list.AddRectFilled(cursor.min(), cursor.max(), kFocus);
    }
}

void ContentPane::paint_text(ImDrawList& list, Rect box) const {
    box = box.inset(kMargin, kMargin);
    const int end = std::min(first_row() + rows_, static_cast<int>(lines_.size()));
    for (int row = first_row(); row < end; ++row) {
        Pen{mono_font(), color_of(lines_[row].level)}.write_line(list, box.cut_top(cell_.y),
                                                                 lines_[row].text);
    }
}

// With a track of 400, 20 rows shown and 80 hidden, the thumb is 400 * 20 / 100 = 80 high; at
// first row 40 it starts at 320 * 40 / 80 = 160. If nothing is hidden it fills the track, and the
// divisor of at least 1 avoids 0 / 0.
Rect ContentPane::thumb(Rect box) const {
    Rect track = scrollbar_track(box);
    const auto hidden_rows = static_cast<float>(last_first_row());
    const auto shown_rows = static_cast<float>(rows_);
    const float height =
        std::max(kShortestThumb, track.h * shown_rows / (shown_rows + hidden_rows));
    track.cut_top((track.h - height) * static_cast<float>(first_row()) /
                  std::max(hidden_rows, 1.0F));
    return track.cut_top(height);
}

int ContentPane::first_row() const {
    return last_first_row() - rows_back_;
}

int ContentPane::last_first_row() const {
    return std::max(0, static_cast<int>(lines_.size()) - rows_);
}

// A layer without effects is painted straight onto the picture so far. One with effects gets a
// transparent target of its own, so that they see that layer alone, and is blended in afterwards.
GLuint ContentPane::compose(const EffectFrame& frame) {
    const auto clear = [&](render::RenderTarget& target, ImU32 color) {
        target.bind(frame.width, frame.height);
        clear_to(color);
    };
    clear(composed_, IM_COL32_BLACK);
    for (const int layer : kLayers) {
        if (!effects_.any_attached(layer)) {
            paint_onto(composed_, layer, frame);
            continue;
        }
        // Blending onto a transparent target multiplies the colour by its alpha.
        clear(layer_, IM_COL32_BLACK_TRANS);
        paint_onto(layer_, layer, frame);

        const GLuint changed = effects_.apply(layer, layer_.texture(), frame);
        // The effects draw into targets of their own, so the picture must be bound again before
        // the copy.
        composed_.bind(frame.width, frame.height);
        glEnable(GL_BLEND);
        // The colour already carries its alpha, hence GL_ONE: half-transparent white is stored as
        // 0.5 and over 0.2 gives 0.5 + 0.2 * 0.5 = 0.6. The alpha factors keep the picture opaque.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        copy_.draw(changed);
        glDisable(GL_BLEND);
    }
    return effects_.apply(TINDRAL_LAYER_COMPOSITE, composed_.texture(), frame);
}

void ContentPane::paint_onto(render::RenderTarget& target, int layer,
                             const EffectFrame& frame) const {
    const Rect box{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    // A list outside a window has no texture or clip rectangle until they are pushed. The flip
    // below leaves the rectangle alone, which works because it spans the whole target.
    list.PushClipRect(box.min(), box.max());
    paint(layer, list, box);
    // Upside down, so that for an effect v_texcoord grows downwards as the text does.
    for (ImDrawVert& vertex : list.VtxBuffer) {
        vertex.pos.y = box.h - vertex.pos.y;
    }

    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplaySize = box.size();
    data.FramebufferScale = {1, 1};
    target.bind(frame.width, frame.height);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

}  // namespace tindral::host
