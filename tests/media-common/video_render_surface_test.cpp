/*
 * Checks how uploaded pictures reach the screen: a frame goes into the surface, the surface draws
 * it into a 40 by 40 image, and single pixels of that image are compared. The fixture owns the GL
 * context, the surface and a reference to the object registry. The registry and the log outlive a
 * test, so the fixture empties both before it initializes the surface. The test of turns and
 * sample shapes calls the shape functions directly, without a context.
 */
#include "media-common/video_render_surface.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "debug/gl_object_registry.hpp"
#include "debug/harness_log.hpp"
#include "sdk/text.hpp"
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
        // Surfaces destroyed without release() leave a line in the log, as most tests here do at
        // their end; it must not reach the next test, which may expect an empty log.
        test::take_harness_log();
        EXPECT_TRUE(surface.init());
    }

    /// `top` above blue.
    void upload(Size size, Rgba top, std::uint64_t serial) {
        std::vector<Rgba> pixels(size.width * size.height, kBlue);
        // Half of the pixels is a whole number of rows while the height is even: 4 by 4 gives 8
        // pixels, two rows of `top`.
        std::fill_n(pixels.begin(), pixels.size() / 2, top);
        surface.upload_frame(&pixels.front().r, size.width, size.height, serial);
    }

    Image draw(Size frame, bool stretch = false) {
        return test::draw_to_image(40, 40, [&] {
            surface.draw({40, 40, frame.width, frame.height, stretch});
        });
    }

    // Declared before `surface`, so that the context is there first and is destroyed last.
    test::GlContext context;
    debug::GlObjectRegistry& registry = debug::GlObjectRegistry::instance();
    VideoRenderSurface surface;
};

TEST_F(VideoSurface, DrawsTheFrameUprightInItsOwnShape) {
    EXPECT_EQ(pixel(draw({8, 4}), 20, 20), kUntouched) << "nothing was uploaded";
    upload({8, 4}, kRed, 1);

    // 8 by 4 grows five times to 40 by 20, which leaves ten empty rows above and below: the
    // picture takes rows 10 to 29.
    const Image wide = draw({8, 4});
    EXPECT_EQ(pixel(wide, 0, 9), kUntouched);
    EXPECT_EQ(pixel(wide, 0, 10), kRed);
    EXPECT_EQ(pixel(wide, 39, 29), kBlue);
    EXPECT_EQ(pixel(wide, 39, 30), kUntouched);

    const Image tall = draw({4, 8});
    EXPECT_EQ(pixel(tall, 9, 0), kUntouched);
    EXPECT_EQ(pixel(tall, 10, 0), kRed);

    EXPECT_EQ(pixel(draw({8, 4}, true), 0, 0), kRed);
    // A frame without a size has no shape to keep and fills the whole target.
    EXPECT_EQ(pixel(draw({0, 0}), 39, 39), kBlue);
    EXPECT_THAT(test::take_harness_log(), testing::IsEmpty());
}

TEST_F(VideoSurface, UploadsOnlyWhatIsNewAndLeavesTheRegistryEmpty) {
    const auto top = [&] { return pixel(draw({}), 0, 0); };
    upload({4, 4}, kRed, 7);
    // The same serial at the same size counts as already uploaded, so the red stays.
    upload({4, 4}, kBlue, 7);
    EXPECT_EQ(top(), kRed);
    // Serial 0 is uploaded each time, even twice in a row.
    upload({4, 4}, kBlue, 0);
    upload({4, 4}, kRed, 0);
    EXPECT_EQ(top(), kRed);
    upload({4, 4}, kBlue, 8);
    EXPECT_EQ(top(), kBlue);
    // The serial repeats, but a new size needs a new upload.
    upload({2, 2}, kRed, 8);
    EXPECT_EQ(top(), kRed);

    EXPECT_TRUE(surface.init());
    EXPECT_EQ(registry.total_count(), 5U) << "only the new size made another texture";
    EXPECT_EQ(registry.validate_for_context(nullptr), 0);

    surface.release();
    EXPECT_EQ(registry.alive_count(), 0U);
    // The registry keeps released objects in its snapshot, so their names can still be checked:
    // the program came first, the latest texture last.
    EXPECT_FALSE(glIsProgram(registry.snapshot().front().gl_name));
    EXPECT_FALSE(glIsTexture(registry.snapshot().back().gl_name));
}

TEST_F(VideoSurface, ShrinksAPictureWiderThanTheGpuTakesAndSaysSo) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const Size size{largest + 16, 8};
    // Red on the left and blue on the right, as RGBA and as limited-range 4:2:0 planes.
    std::vector<Rgba> rgba(static_cast<std::size_t>(size.width) * size.height, kBlue);
    // Luma by BT.709 weights: blue is 16 + 219 × 0.0722, rounded to 32, and red is 16 + 219 ×
    // 0.2126, rounded to 63.
    std::vector<std::uint8_t> luma(rgba.size(), 32);
    const auto chroma_width = (size.width + 1) / 2;
    std::vector<std::uint8_t> blue_difference(static_cast<std::size_t>(chroma_width) * 4, 240);
    std::vector<std::uint8_t> red_difference(blue_difference.size(), 118);
    for (int y = 0; y < size.height; ++y) {
        std::fill_n(&rgba[y * size.width], size.width / 2, kRed);
        std::fill_n(&luma[y * size.width], size.width / 2, 63);
    }
    for (int y = 0; y < 4; ++y) {
        std::fill_n(&blue_difference[y * chroma_width], chroma_width / 2, 102);
        std::fill_n(&red_difference[y * chroma_width], chroma_width / 2, 240);
    }
    const render::Picture pictures[] = {
        {.layout = render::PlaneLayout::Rgba,
         .size = size,
         .planes = {{{&rgba[0].r, size.width * 4}}}},
        {.layout = render::PlaneLayout::ThreePlanes,
         .size = size,
         .planes = {{{luma.data(), size.width},
                     {blue_difference.data(), chroma_width},
                     {red_difference.data(), chroma_width}}}},
    };
    // Both pictures have one size, so a serial of its own marks the second as new.
    for (std::uint64_t serial = 1; const render::Picture& picture : pictures) {
        SCOPED_TRACE(static_cast<int>(picture.layout));
        surface.upload_picture(picture, serial++);
        const Image shown = draw(size, true);
        // Conversion and shrinking round the colours, hence the tolerance; columns 5 and 35 lie
        // well away from the border at 20.
        const auto near = [](Rgba seen, Rgba expected) {
            return std::abs(seen.r - expected.r) < 12 && std::abs(seen.g - expected.g) < 12 &&
                   std::abs(seen.b - expected.b) < 12;
        };
        EXPECT_TRUE(near(pixel(shown, 5, 20), kRed)) << pixel(shown, 5, 20);
        EXPECT_TRUE(near(pixel(shown, 35, 20), kBlue)) << pixel(shown, 35, 20);
    }
    EXPECT_THAT(test::take_harness_log(),
                testing::Contains(HasSubstr(sdk::format("is larger than the GPU's %d", largest))));
}

TEST(PictureShape, TurnsOnlyByRightAnglesAndTakesNoWildSampleShape) {
    constexpr std::int32_t kOne = 1 << 16;
    const auto turn = [](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        return orientation_of({a, b, 0, c, d, 0, 0, 0, 1 << 30});
    };
    EXPECT_EQ(turn(0, kOne, -kOne, 0), (Orientation{0, 1, -1, 0}));
    EXPECT_EQ(turn(-kOne, 0, 0, kOne), (Orientation{-1, 0, 0, 1}));
    // 46341 is 65536 × 0.7071, the sine and cosine of 45 degrees in units of kOne.
    EXPECT_EQ(turn(46341, 46341, -46341, 46341), Orientation{}) << "45 degrees";
    EXPECT_EQ(turn(0, 0, 0, 0), Orientation{});
    EXPECT_EQ(turn(2 * kOne, 0, 0, kOne), Orientation{}) << "a stretch is not a turn";

    const Orientation across{0, 1, -1, 0};
    // 720 × 64 / 45 is 1024; a quarter turn then swaps width and height.
    EXPECT_EQ(display_size({720, 576}, 64.0 / 45, {}), (Size{1024, 576}));
    EXPECT_EQ(display_size({720, 576}, 64.0 / 45, across), (Size{576, 1024}));
    for (const double wild : {0.0, -1.0, std::nan(""), 1e300}) {
        const Size size = display_size({720, 576}, wild, {});
        EXPECT_TRUE(size.width >= 720 && size.width <= 72000) << wild;
    }
}

TEST_F(VideoSurface, ReportsDeadObjectsAndLeaks) {
    upload({4, 4}, kRed, 1);
    const GLuint vao = registry.find_by_label("VideoRenderSurface/vao").at(0).gl_name;
    // Deleted behind the surface's back, so the next draw binds a dead name.
    glDeleteVertexArrays(1, &vao);
    draw({});
    // The temporary dies at the end of this statement, initialized but never released.
    VideoRenderSurface().init();
    EXPECT_THAT(
        test::take_harness_log(),
        testing::IsSupersetOf({HasSubstr("(DEAD) vbo="), HasSubstr("ERR after glBindVertexArray("),
                               HasSubstr("destroyed without release()")}));
}

}  // namespace
}  // namespace tindral::media
