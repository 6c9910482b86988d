#include "media-common/video_render_surface.hpp"

#include <gmock/gmock.h>

#include "debug/gl_object_registry.hpp"
#include "debug/harness_log.hpp"
#include "support/gl_context.hpp"

namespace tindral::media {
namespace {

using test::pixel;
using test::Rgba;
using testing::HasSubstr;

constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kBlue{0, 0, 255};
constexpr Rgba kUntouched{0, 0, 0, 0};

class VideoSurface : public testing::Test {
protected:
    VideoSurface() {
        registry.clear();
        test::take_harness_log();
        EXPECT_TRUE(surface.init());
    }

    /// `top` above blue.
    void upload(Size size, Rgba top, std::uint64_t serial) {
        std::vector<Rgba> pixels(size.width * size.height, kBlue);
        std::fill_n(pixels.begin(), pixels.size() / 2, top);
        surface.upload_frame(&pixels.front().r, size.width, size.height, serial);
    }

    Image draw(Size frame, bool stretch = false) {
        return test::draw_to_image(40, 40, [&] {
            surface.draw({40, 40, frame.width, frame.height, stretch});
        });
    }

    test::GlContext context;
    debug::GlObjectRegistry& registry = debug::GlObjectRegistry::instance();
    VideoRenderSurface surface;
};

TEST_F(VideoSurface, DrawsTheFrameUprightInItsOwnShape) {
    EXPECT_EQ(pixel(draw({8, 4}), 20, 20), kUntouched) << "nothing was uploaded";
    upload({8, 4}, kRed, 1);

    const Image wide = draw({8, 4});
    EXPECT_EQ(pixel(wide, 0, 9), kUntouched);
    EXPECT_EQ(pixel(wide, 0, 10), kRed);
    EXPECT_EQ(pixel(wide, 39, 29), kBlue);
    EXPECT_EQ(pixel(wide, 39, 30), kUntouched);

    const Image tall = draw({4, 8});
    EXPECT_EQ(pixel(tall, 9, 0), kUntouched);
    EXPECT_EQ(pixel(tall, 10, 0), kRed);

    EXPECT_EQ(pixel(draw({8, 4}, true), 0, 0), kRed);
    EXPECT_EQ(pixel(draw({0, 0}), 39, 39), kBlue);
    EXPECT_THAT(test::take_harness_log(), testing::IsEmpty());
}

TEST_F(VideoSurface, UploadsOnlyWhatIsNewAndLeavesTheRegistryEmpty) {
    const auto top = [&] { return pixel(draw({}), 0, 0); };
    upload({4, 4}, kRed, 7);
    upload({4, 4}, kBlue, 7);
    EXPECT_EQ(top(), kRed);
    upload({4, 4}, kBlue, 0);
    upload({4, 4}, kRed, 0);
    EXPECT_EQ(top(), kRed);
    upload({4, 4}, kBlue, 8);
    EXPECT_EQ(top(), kBlue);
    upload({2, 2}, kRed, 8);
    EXPECT_EQ(top(), kRed);

    EXPECT_TRUE(surface.init());
    EXPECT_EQ(registry.total_count(), 5U) << "only the new size made another texture";
    EXPECT_EQ(registry.validate_for_context(nullptr), 0);

    surface.release();
    EXPECT_EQ(registry.alive_count(), 0U);
    EXPECT_FALSE(glIsProgram(registry.snapshot().front().gl_name));
    EXPECT_FALSE(glIsTexture(registry.snapshot().back().gl_name));
}

TEST_F(VideoSurface, ReportsDeadObjectsAndLeaks) {
    upload({4, 4}, kRed, 1);
    const GLuint vao = registry.find_by_label("VideoRenderSurface/vao").at(0).gl_name;
    glDeleteVertexArrays(1, &vao);
    draw({});
    VideoRenderSurface().init();
    EXPECT_THAT(
        test::take_harness_log(),
        testing::IsSupersetOf({HasSubstr("(DEAD) vbo="), HasSubstr("ERR after glBindVertexArray("),
                               HasSubstr("destroyed without release()")}));
}

}  // namespace
}  // namespace tindral::media
