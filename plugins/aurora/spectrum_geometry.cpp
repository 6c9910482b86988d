/*
 * Turns bar levels and peaks into a flat list of coloured triangles for one frame. `build` gathers
 * the input in a `Scene`, which maps bars and levels to pixels and colours, and the draw mode
 * picks one emitter. The shapes break down into quads and corner triangles, which take their room
 * from `append`. Later triangles lie over earlier ones, so the order of the calls is the order of
 * the layers. The memory is used again for the next frame, which overwrites the vertices handed
 * out before.
 */
#include "aurora/spectrum_geometry.hpp"

#include <cmath>

namespace tindral::plugin {
namespace {

/// Those of a rounded bar, its peak marker and the marker's glow.
constexpr std::size_t kMostVerticesPerBar = 48;

constexpr float kGapShare = 0.1F;
constexpr float kSmallestGap = 1;
constexpr float kRadiusShare = 0.35F;
constexpr float kSmallestRadius = 0.5F;
constexpr float kFootOpacity = 0.3F;

// A level, not pixels: markers at rest on the floor are left out.
constexpr float kLowestShownPeak = 0.01F;
constexpr float kMarkerAbove = 1.5F;
constexpr float kMarkerBelow = 0.5F;
constexpr float kGlowSpread = 1;
constexpr float kGlowOpacity = 0.3F;

constexpr float kShortestSegment = 0.001F;

/// Cosine and sine in four steps from 0 to 90 degrees.
constexpr std::array<Point, 5> kQuarterCircle{{
    {1, 0},
    {0.92387953F, 0.38268343F},
    {0.70710678F, 0.70710678F},
    {0.38268343F, 0.92387953F},
    {0, 1},
}};

float distance(Point from, Point to) {
    return std::hypot(to.x - from.x, to.y - from.y);
}

}  // namespace

/// Where the bars lie and which colours they have.
struct SpectrumGeometry::Scene {
    std::span<const float> levels;
    std::span<const float> peaks;
    app::PaneRect rect;
    const SpectrumConfig& config;

    // Members are initialized in the order of their declaration, so `levels`, `rect` and `config`
    // must stay above these two. `build` returns early without levels, which keeps the divisor
    // from being zero.
    float slot = static_cast<float>(rect.w) / static_cast<float>(levels.size());
    Color peak_color = config.color.peak_color.faded(config.color.bar_opacity);

    float left_of(std::size_t bar) const {
        return static_cast<float>(rect.x) + slot * static_cast<float>(bar);
    }

    // Level 0 is the bottom edge and level 1 the top. With y = 100 and h = 200, level 0.25 lies at
    // 300 - 50 = 250.
    float y_of(float level) const {
        return static_cast<float>(rect.y + rect.h) - static_cast<float>(rect.h) * level;
    }

    Color color_of(std::size_t bar) const {
        const float position = static_cast<float>(bar) / static_cast<float>(levels.size());
        return compute_bar_color(levels[bar], position, config.color)
            .faded(config.color.bar_opacity);
    }

    /// Calls `draw(from, to, thickness, color)` for each segment of the line through the levels,
    /// and then of the thinner one through the peaks.
    template <class Draw>
    void for_each_segment(Draw draw) const {
        // Joins the centres of two neighbouring slots, so the line starts and ends half a slot
        // inside the pane.
        const auto segment = [&](std::span<const float> values, std::size_t bar, float thickness,
                                 Color color) {
            draw(Point{left_of(bar) + slot / 2, y_of(values[bar])},
                 Point{left_of(bar + 1) + slot / 2, y_of(values[bar + 1])}, thickness, color);
        };
        // Written as `bar + 1 < size` because `size - 1` would wrap around for an empty span. A
        // single bar yields no segment.
        for (std::size_t bar = 0; bar + 1 < levels.size(); ++bar) {
            segment(levels, bar, config.line_thickness, color_of(bar));
        }
        for (std::size_t bar = 0; config.show_peaks && bar + 1 < peaks.size(); ++bar) {
            // One end above the threshold is enough, so the line still reaches down to a neighbour
            // at rest.
            if (std::max(peaks[bar], peaks[bar + 1]) >= kLowestShownPeak) {
                segment(peaks, bar, config.line_thickness / 2, peak_color);
            }
        }
    }
};

std::span<const SpectrumVertex> SpectrumGeometry::build(std::span<const float> levels,
                                                        std::span<const float> peaks,
                                                        app::PaneRect rect,
                                                        const SpectrumConfig& config) {
    // Only the count goes back to zero. The old vertices stay in the vector and are overwritten,
    // which saves constructing them again in each frame.
    used_ = 0;
    if (levels.empty()) {
        return {};
    }
    // A bar takes 6 vertices for its body, 6 for the strip between its corners and 2 * 12 for the
    // corners; marker and glow add 6 each, which makes 48. Dotted lines can need more, and
    // `append` then grows the vector.
    vertices_.reserve(levels.size() * kMostVerticesPerBar);

    const Scene scene{levels, peaks, rect, config};
    switch (config.draw_mode) {
        case DrawMode::Bars: emit_bars(scene); break;
        case DrawMode::Line: emit_line_continuous(scene); break;
        case DrawMode::Dotted: emit_line_dotted(scene); break;
    }
    // The vector may still be as long as an earlier, larger frame, so its own size would bring
    // back old triangles.
    return std::span(vertices_).first(used_);
}

void SpectrumGeometry::emit_bars(const Scene& scene) {
    // The gap is a tenth of the slot but at least one pixel: a slot of 20 leaves a bar of 18, and
    // a slot of 5 leaves 4.
    const float width = scene.slot - std::max(scene.slot * kGapShare, kSmallestGap);
    for (std::size_t bar = 0; bar < scene.levels.size(); ++bar) {
        const float left = scene.left_of(bar);
        const float right = left + width;
        const Color color = scene.color_of(bar);
        emit_bar_rounded({left, scene.y_of(scene.levels[bar]), right, scene.y_of(0)},
                         width * kRadiusShare, color, color.faded(kFootOpacity));

        if (scene.config.show_peaks && scene.peaks[bar] > kLowestShownPeak) {
            const float y = scene.y_of(scene.peaks[bar]);
            // A peak at y = 100 gives a marker from 98.5 to 100.5. Its glow reaches one pixel
            // further to the left, to the right and upwards, and comes first so that the marker
            // covers it.
            const Box marker{left, y - kMarkerAbove, right, y + kMarkerBelow};
            emit_quad(
                {left - kGlowSpread, marker.top - kGlowSpread, right + kGlowSpread, marker.bottom},
                scene.peak_color.faded(kGlowOpacity));
            emit_quad(marker, scene.peak_color);
        }
    }
}

void SpectrumGeometry::emit_line_continuous(const Scene& scene) {
    scene.for_each_segment([&](Point from, Point to, float thickness, Color color) {
        emit_thick_line(from, to, thickness, color);
    });
}

void SpectrumGeometry::emit_line_dotted(const Scene& scene) {
    scene.for_each_segment([&](Point from, Point to, float thickness, Color color) {
        // Keeps the spacing at least one pixel above the dot size, whatever the configuration
        // says: dots of 3 pixels with a spacing of 2 are set 4 apart.
        emit_dots(from, to, thickness, std::max(1 + thickness, scene.config.dot_spacing), color);
    });
}

void SpectrumGeometry::emit_bar_rounded(Box bar, float radius, Color top_color,
                                        Color bottom_color) {
    const float height = bar.bottom - bar.top;
    // Half the height at most, so a low bar gets flatter corners that do not reach below its
    // middle.
    const float r = std::min(radius, height / 2);
    // Also catches a bar of level 0, whose height of zero would make `r / height` below 0 / 0.
    if (r < kSmallestRadius) {
        emit_quad_gradient(bar, top_color, bottom_color);
        return;
    }
    const float shoulder = bar.top + r;
    // The body takes up the gradient where the shoulder cuts it: with a height of 100 and a radius
    // of 5 it starts with 5 percent of the bottom colour mixed in. The cap above has the plain top
    // colour.
    emit_quad_gradient({bar.left, shoulder, bar.right, bar.bottom},
                       mix(top_color, bottom_color, r / height), bottom_color);
    emit_quad({bar.left + r, bar.top, bar.right - r, shoulder}, top_color);
    emit_corner({bar.left + r, shoulder}, {-r, -r}, top_color);
    emit_corner({bar.right - r, shoulder}, {r, -r}, top_color);
}

// The signs of `radii` choose the quadrant.
void SpectrumGeometry::emit_corner(Point center, Point radii, Color color) {
    const auto on_arc = [&](std::size_t step) {
        return Point{center.x + kQuarterCircle[step].x * radii.x,
                     center.y + kQuarterCircle[step].y * radii.y};
    };
    // A fan of four triangles around the centre. It starts at 1 because each triangle also uses
    // the arc point before its own.
    for (std::size_t step = 1; step < kQuarterCircle.size(); ++step) {
        const std::span triangle = append(3);
        triangle[0] = {center, color};
        triangle[1] = {on_arc(step - 1), color};
        triangle[2] = {on_arc(step), color};
    }
}

void SpectrumGeometry::emit_thick_line(Point from, Point to, float thickness, Color color) {
    const float length = distance(from, to);
    // The length divides below, and two points that coincide have no direction to be thick across.
    if (length < kShortestSegment) {
        return;
    }
    // Half the thickness at right angles to the line. From (0, 0) to (10, 0) with thickness 4 this
    // is (0, 2), so the edges lie 2 pixels to either side.
    const float x = -(to.y - from.y) / length * thickness / 2;
    const float y = (to.x - from.x) / length * thickness / 2;
    emit_strip({{from.x + x, from.y + y}, color}, {{from.x - x, from.y - y}, color},
               {{to.x + x, to.y + y}, color}, {{to.x - x, to.y - y}, color});
}

void SpectrumGeometry::emit_dots(Point from, Point to, float size, float spacing, Color color) {
    const float length = distance(from, to);
    if (length < kShortestSegment) {
        return;
    }
    // Rounded down and then spread evenly, so dots lie no closer than the spacing: a length of 25
    // with a spacing of 4 gives 6 gaps and 7 dots, about 4.17 apart. A segment shorter than the
    // spacing still gets a dot at each end, and the minimum of 1 keeps the division below valid.
    const int gaps = std::max(1, static_cast<int>(length / spacing));
    for (int dot = 0; dot <= gaps; ++dot) {
        const float along = static_cast<float>(dot) / static_cast<float>(gaps);
        const float x = from.x + (to.x - from.x) * along;
        const float y = from.y + (to.y - from.y) * along;
        emit_quad({x - size / 2, y - size / 2, x + size / 2, y + size / 2}, color);
    }
}

void SpectrumGeometry::emit_quad(Box box, Color color) {
    emit_quad_gradient(box, color, color);
}

void SpectrumGeometry::emit_quad_gradient(Box box, Color top_color, Color bottom_color) {
    emit_strip({{box.left, box.top}, top_color}, {{box.right, box.top}, top_color},
               {{box.left, box.bottom}, bottom_color}, {{box.right, box.bottom}, bottom_color});
}

// Two triangles that share the edge from `b` to `c`.
void SpectrumGeometry::emit_strip(SpectrumVertex a, SpectrumVertex b, SpectrumVertex c,
                                  SpectrumVertex d) {
    std::ranges::copy(std::array{a, b, c, b, d, c}, append(6).begin());
}

// The span is good only until the next call, which may resize the vector and move its memory.
// Callers must write all `count` vertices, since the room may hold those of an earlier frame.
std::span<SpectrumVertex> SpectrumGeometry::append(std::size_t count) {
    used_ += count;
    if (used_ > vertices_.size()) {
        vertices_.resize(used_);
    }
    return std::span(vertices_).subspan(used_ - count, count);
}

}  // namespace tindral::plugin
