/*
 * Draws through one StreamRenderSurface into a 40 by 40 image and compares single pixels, often on
 * both sides of an edge. Each case hands its drawing calls to drawn(), which runs them and returns
 * the image. The fixture declares the GL context before the surface, so the surface is destroyed
 * while that context still exists. The last case has to invalidate the surface before it draws in
 * a second context.
 */
#include "castway/playback/stream_render_surface.hpp"

#include <gmock/gmock.h>

#include "debug/gl_object_registry.hpp"
#include "support/gl_context.hpp"

namespace tindral::plugin::castway {
namespace {

using test::pixel;
using test::Rgba;

constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kGreen{0, 255, 0};
constexpr Rgba kUntouched{0, 0, 0, 0};
constexpr media::Size kArea{40, 40};
const MediaFrame kRedFrame{.rgba = {255, 0, 0, 255}, .width = 1, .height = 1};

class StreamSurface : public testing::Test {
protected:
    static Image drawn(const std::function<void()>& draw) {
        return test::draw_to_image(kArea.width, kArea.height, draw);
    }

    test::GlContext context;
    StreamRenderSurface surface;
};

TEST_F(StreamSurface, DrawsAFrameIntoARectangleAndRestoresTheViewport) {
    ASSERT_TRUE(surface.ensure_initialized());
    const Image image = drawn([&] {
        surface.draw_frame(nullptr, 0, kArea);
        // The rectangle is cut to whole pixels, 20 by 10 at (10, 5), and the square frame is
        // fitted into its middle as 10 by 10: columns 15 to 24, rows 5 to 14.
        surface.draw_frame_in_rect(&kRedFrame, 1, {10.7F, 5.2F, 20.9F, 10.5F}, kArea);
        // Lands in the corner only if the viewport is whole again.
        surface.draw_solid_rect({0, 38, 2, 2}, 0x00FF00FF, kArea);
    });
    EXPECT_EQ(pixel(image, 15, 5), kRed);
    EXPECT_EQ(pixel(image, 24, 14), kRed);
    for (const auto& [x, y] : {std::pair(14, 5), {15, 4}, {25, 14}, {24, 15}}) {
        EXPECT_EQ(pixel(image, x, y), kUntouched) << x << ", " << y;
    }
    EXPECT_EQ(pixel(image, 0, 39), kGreen);

    surface.release();
    EXPECT_TRUE(debug::GlObjectRegistry::instance().assert_empty_for_label_prefix(""));
}

TEST_F(StreamSurface, BlendsRectanglesAndLeavesBlendingAsItWas) {
    const Image image = drawn([&] {
        surface.draw_solid_rect({0, 0, 40, 40}, 0x0000FFFF, kArea);
        // Alpha 0x80 is 128 of 255, so red over blue gives 128 red and 127 blue.
        surface.draw_solid_rect({0, 0, 40, 20}, 0xFF000080, kArea);
    });
    EXPECT_NEAR(pixel(image, 5, 19).r, 128, 1);
    EXPECT_NEAR(pixel(image, 5, 19).b, 127, 1);
    EXPECT_EQ(pixel(image, 5, 20), (Rgba{0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(StreamSurface, CropsArtworkAroundItsCentreAndKeepsTheFirstUpload) {
    // Red ends mark what the crop must cut away: a square from the middle of five pixels is pixel
    // 2, green like its neighbours.
    const std::array strip{kRed, kGreen, kGreen, kGreen, kRed};
    surface.upload_artwork("wide", &strip[0].r, 5, 1);
    surface.upload_artwork("tall", &strip[0].r, 1, 5);
    // Would turn the wide picture red if a second upload replaced the first.
    surface.upload_artwork("wide", &kRed.r, 1, 1);
    const auto artwork = [&](const char* url) {
        return drawn([&] { surface.draw_artwork(url, {0, 0, 40, 40}, kArea); });
    };
    for (const char* url : {"wide", "tall"}) {
        EXPECT_EQ(pixel(artwork(url), 0, 0), kGreen) << url;
        EXPECT_EQ(pixel(artwork(url), 39, 39), kGreen) << url;
    }
    surface.release_artwork("wide");
    EXPECT_EQ(pixel(artwork("wide"), 20, 20), kUntouched);
}

TEST_F(StreamSurface, BuildsEverythingAnewInAnotherContext) {
    const auto draw_all = [&] {
        return drawn([&] {
            surface.ensure_initialized();
            surface.draw_frame(&kRedFrame, 1, kArea);
            surface.upload_artwork("url", &kGreen.r, 1, 1);
            surface.draw_artwork("url", {0, 0, 10, 10}, kArea);
        });
    };
    const Image before = draw_all();
    const test::GlContext next;
    surface.invalidate();
    EXPECT_EQ(draw_all().pixels, before.pixels);
    EXPECT_EQ(pixel(before, 0, 0), kGreen);
    EXPECT_EQ(pixel(before, 39, 39), kRed);
    debug::GlObjectRegistry::instance().clear();
}

}  // namespace
}  // namespace tindral::plugin::castway
