/*
 * Builds the spectrum's triangles from levels and peaks and measures them, without drawing
 * anything. The fixture holds one geometry and one configuration, which a test may change between
 * builds. Vertex counts show which parts were made, bounds show where they lie, and areas show
 * their shape. Spans are taken by position, so the tests also fix the order in which the parts are
 * emitted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "aurora/spectrum_geometry.hpp"

namespace tindral::plugin {
namespace {

using Vertices = std::span<const SpectrumVertex>;

/// Left, top, right and bottom.
using Bounds = std::array<float, 4>;

Bounds bounds(Vertices vertices) {
    // The box starts inside out, so the first vertex sets all four sides.
    Bounds box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [point, color] : vertices) {
        box = {std::min(box[0], point.x), std::min(box[1], point.y), std::max(box[2], point.x),
               std::max(box[3], point.y)};
    }
    return box;
}

// Takes the vertices three at a time as separate triangles and adds half of each absolute cross
// product. Winding does not matter, but overlapping triangles count twice.
float area(Vertices vertices) {
    float sum = 0;
    for (std::size_t i = 0; i < vertices.size(); i += 3) {
        const Point a = vertices[i].position;
        const Point b = vertices[i + 1].position;
        const Point c = vertices[i + 2].position;
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}

class Geometry : public testing::Test {
protected:
    /// Each bar has a slot of 100 pixels; the bottom edge lies at 220.
    Vertices build(const std::vector<float>& levels, const std::vector<float>& peaks) {
        // The span does not own its vertices, so each test finishes with one result before it
        // builds the next.
        return geometry.build(levels, peaks, {10, 20, 100 * static_cast<int>(levels.size()), 200},
                              config);
    }

    SpectrumGeometry geometry;
    SpectrumConfig config;
};

TEST_F(Geometry, ABarHasRoundShouldersAndFadesTowardsItsFoot) {
    // A level of 0.5 fills 100 of the 200 pixels, so the top lies at 120. The 36 vertices are 12
    // triangles: 8 in the two rounded corners and 4 in the rest.
    const Vertices bar = build({0.5F}, {0});
    ASSERT_EQ(bar.size(), 36U);
    EXPECT_EQ(bounds(bar), (Bounds{10, 120, 100, 220}));
    // Each corner of radius 31.5 is a fan of four triangles in place of a square.
    EXPECT_NEAR(area(bar), 90 * 100 - 2 * 31.5 * 31.5 * (1 - 2 * std::sin(M_PI / 8)), 0.1);
    for (const auto& [point, color] : bar) {
        if (point.y == 120 || point.y == 220) {
            EXPECT_FLOAT_EQ(color.a, point.y == 120 ? 0.9F : 0.27F);
        }
    }

    EXPECT_EQ(bounds(build({0.125F}, {0})), (Bounds{10, 195, 100, 220})) << "a low bar";
    // 0.004 of 200 pixels is 0.8 pixels, which leaves one plain rectangle of two triangles.
    EXPECT_EQ(build({0.004F}, {0}).size(), 6U) << "too low to be rounded";
    EXPECT_TRUE(build({}, {}).empty());
}

TEST_F(Geometry, APeakIsAMarkerOverAWiderGlow) {
    const Vertices bar = build({0.5F}, {0.75F});
    // 36 vertices for the bar, then 6 for the glow and 6 for the marker. The marker comes last so
    // that it covers the glow.
    ASSERT_EQ(bar.size(), 48U);
    EXPECT_EQ(bounds(bar.subspan(36, 6)), (Bounds{9, 67.5F, 101, 70.5F}));
    EXPECT_EQ(bounds(bar.last(6)), (Bounds{10, 68.5F, 100, 70.5F}));
    EXPECT_EQ(bar.back().color, config.color.peak_color.faded(0.9F));

    config.show_peaks = false;
    EXPECT_EQ(build({0.5F}, {0.75F}).size(), 36U);
}

TEST_F(Geometry, TheLineJoinsTheSlotsMiddlesAndItsPeaksAreHalfAsThick) {
    config.draw_mode = DrawMode::Line;
    config.line_thickness = 4;
    // The slots' middles lie at 60, 160 and 260. Two line segments and one peak segment make 18
    // vertices; the second pair of peaks is 0 and 0 and adds nothing.
    const Vertices line = build({0.5F, 0.5F, 0}, {0.75F, 0, 0});
    ASSERT_EQ(line.size(), 18U) << "no segment between two peaks at rest";
    EXPECT_EQ(bounds(line.first(6)), (Bounds{60, 118, 160, 122}));
    EXPECT_NEAR(area(line.subspan(6, 6)), 4 * std::hypot(100, 100), 0.1);
    // The peak falls 150 pixels over a width of 100, with a thickness of 2 against the line's 4.
    EXPECT_NEAR(area(line.last(6)), 2 * std::hypot(100, 150), 0.1);
}

TEST_F(Geometry, DotsAreSpreadEvenlyAndNeverTouch) {
    config.draw_mode = DrawMode::Dotted;
    const Vertices dots = build({0.5F, 0.5F}, {0, 0});
    // 17 dots over 100 pixels stand 6.25 apart, so the one with index 8 is centred on 110.
    ASSERT_EQ(dots.size(), 17U * 6);
    EXPECT_EQ(bounds(dots), (Bounds{59, 119, 161, 121}));
    EXPECT_EQ(bounds(dots.subspan(8 * 6, 6)), (Bounds{109, 119, 111, 121}));

    config.line_thickness = 19;
    // Six dots stand 20 pixels apart, just more than their width of 19.
    EXPECT_EQ(build({0.5F, 0.5F}, {0, 0}).size(), 6U * 6);
}

}  // namespace
}  // namespace tindral::plugin
