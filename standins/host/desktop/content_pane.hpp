#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "host/core/journal.hpp"
#include "host/desktop/gl_effects.hpp"
#include "host/desktop/theme.hpp"

namespace tindral::host {

/// Shows the host's log the way a terminal would, in the four layers that effects attach to.
class ContentPane {
public:
    ContentPane(const Journal& log, GlEffects& effects);

    /// Draws into the current ImGui window and takes the wheel and the scrollbar.
    void draw(Rect box, float time);

private:
    struct Line {
        std::string text;
        Level level;
    };

    void take_new_entries(std::size_t columns);
    void scroll(Rect box);
    void paint(int layer, ImDrawList& list, Rect box) const;
    void paint_text(ImDrawList& list, Rect box) const;
    Rect thumb(Rect box) const;
    int first_row() const;
    int last_first_row() const;

    GLuint compose(const EffectFrame& frame);
    void paint_onto(render::RenderTarget& target, int layer, const EffectFrame& frame) const;

    const Journal& log_;
    std::uint64_t log_position_ = 0;
    std::deque<Line> lines_;
    std::size_t columns_ = 0;
    int rows_ = 1;
    int rows_back_ = 0;  ///< how far the view is scrolled up from the end
    ImVec2 cell_;

    GlEffects& effects_;
    ImagePass copy_;
    render::RenderTarget layer_;
    render::RenderTarget composed_;
};

}  // namespace tindral::host
