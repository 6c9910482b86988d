// The spectrum as coloured triangles. Lengths are pixels, and y grows downwards.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "aurora/config.hpp"

namespace tindral::app {

struct PaneRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
};

}  // namespace tindral::app

namespace tindral::plugin {

struct Point {
    float x = 0;
    float y = 0;

    bool operator==(const Point&) const = default;
};

struct SpectrumVertex {
    Point position;
    Color color;
};

/// Builds a frame's triangles in memory that it keeps from one frame to the next.
class SpectrumGeometry {
public:
    /// Three vertices for each triangle, valid until the next call. `levels` and `peaks` hold one
    /// value for each bar.
    std::span<const SpectrumVertex> build(std::span<const float> levels,
                                          std::span<const float> peaks, app::PaneRect rect,
                                          const SpectrumConfig& config);

private:
    struct Scene;

    struct Box {
        float left;
        float top;
        float right;
        float bottom;
    };

    void emit_bars(const Scene& scene);
    void emit_line_continuous(const Scene& scene);
    void emit_line_dotted(const Scene& scene);

    void emit_bar_rounded(Box bar, float radius, Color top_color, Color bottom_color);
    void emit_corner(Point center, Point radii, Color color);
    void emit_thick_line(Point from, Point to, float thickness, Color color);
    void emit_dots(Point from, Point to, float size, float spacing, Color color);
    void emit_quad(Box box, Color color);
    void emit_quad_gradient(Box box, Color top_color, Color bottom_color);
    void emit_strip(SpectrumVertex a, SpectrumVertex b, SpectrumVertex c, SpectrumVertex d);
    std::span<SpectrumVertex> append(std::size_t count);

    std::vector<SpectrumVertex> vertices_;  ///< only ever grows; the first `used_` count
    std::size_t used_ = 0;
};

}  // namespace tindral::plugin
