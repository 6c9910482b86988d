/*
 * Draws small grey pictures through the quad and compares each pixel read back with the brightness
 * that went in. GreyPicture lays out the planes in buffers that the test owns, the textures take
 * them up, and the quad draws them to an image of the same size. One formula supplies both input
 * and expectation, so a wrong stride or direction shows as a wrong brightness.
 */
#include "render/picture_quad.hpp"

#include <gmock/gmock.h>

#include <ostream>
#include <vector>

#include "support/gl_context.hpp"

namespace tindral::render {
namespace {

// Both sides are odd, so chroma at half size has to round up, to 3x2.
constexpr Size kSize{5, 3};

/// A grey picture whose every pixel has a brightness of its own, in rows wider than the picture.
struct GreyPicture {
    PlaneLayout layout;
    int bits;
    int stride;  ///< in samples

    // googletest finds this by its name and describes the parameter with it when a case fails.
    friend void PrintTo(const GreyPicture& picture, std::ostream* out) {
        *out << plane_count(picture.layout) << " planes of " << picture.bits << " bits, stride "
             << picture.stride;
    }

    // A row spans 4 * 9 = 36, less than the step of 50 between rows, so no two pixels are alike.
    // The greatest value, 176, fits in 8 bits.
    static int luma_at(int x, int y) { return 40 + 50 * y + 9 * x; }

    // The result points into one of the two vectors, so both must stay alive and unchanged until
    // the upload is done.
    Picture fill(std::vector<std::uint16_t>& words, std::vector<std::uint8_t>& bytes) const {
        // For 10 bits the scale is 4: a luma of 176 becomes 704, and the neutral chroma 512.
        const int scale = 1 << (bits - 8);
        const int middle = 128 * scale;
        const std::size_t chroma_samples = layout == PlaneLayout::TwoPlanes ? 2 : 1;
        // Samples past the width stay 0, so a reader that ignores the stride meets black.
        std::vector<int> luma(static_cast<std::size_t>(stride) * kSize.height, 0);
        for (int y = 0; y < kSize.height; ++y) {
            for (int x = 0; x < kSize.width; ++x) {
                luma[y * stride + x] = luma_at(x, y) * scale;
            }
        }
        // Each chroma plane has two rows of a stride's worth of samples, all at the middle.
        const std::vector<int> chroma(chroma_samples * stride * 2, middle);
        std::vector<int> all = luma;
        all.insert(all.end(), chroma.begin(), chroma.end());
        if (layout == PlaneLayout::ThreePlanes) {
            all.insert(all.end(), chroma.begin(), chroma.end());
        }
        const int sample_bytes = bits > 8 ? 2 : 1;
        words.assign(all.begin(), all.end());
        bytes.resize(words.size());
        std::copy(all.begin(), all.end(), bytes.begin());
        const std::uint8_t* base =
            bits > 8 ? reinterpret_cast<const std::uint8_t*>(words.data()) : bytes.data();
        // Offsets count bytes, not samples: 10 bits at stride 6 give 36 bytes of luma and 24 for
        // each chroma plane, so the planes start at 0, 36 and 60.
        const std::size_t luma_bytes = luma.size() * sample_bytes;
        const std::size_t chroma_bytes = chroma.size() * sample_bytes;
        const int chroma_stride = static_cast<int>(chroma_samples) * stride * sample_bytes;
        // Full range with neutral chroma makes red, green and blue all equal the luma, whichever
        // matrix is used.
        return {
            .layout = layout,
            .size = kSize,
            .bits = bits,
            .matrix = ColourMatrix::Bt601,
            .range = ColourRange::Full,
            .planes = {Plane{base, stride * sample_bytes}, Plane{base + luma_bytes, chroma_stride},
                       Plane{base + luma_bytes + chroma_bytes, chroma_stride}}};
    }
};

class PictureDrawing : public testing::TestWithParam<GreyPicture> {};

TEST_P(PictureDrawing, ReadsRowsAtTheirStrideAndDrawsThemUpright) {
    const test::GlContext context;
    auto quad = PictureQuad::create();
    ASSERT_TRUE(quad) << quad.error().message;
    std::vector<std::uint16_t> words;
    std::vector<std::uint8_t> bytes;
    PictureTextures textures;
    // The strides of 7 and 14 bytes are no multiples of 4, so the upload cannot simply rely on
    // this setting, yet must leave it as it was.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    textures.upload(GetParam().fill(words, bytes));

    const Image image = test::draw_to_image(kSize.width, kSize.height, [&] {
        quad->draw(textures, {0, 0, 5, 3}, kSize);
    });
    for (int y = 0; y < kSize.height; ++y) {
        for (int x = 0; x < kSize.width; ++x) {
            const test::Rgba shown = test::pixel(image, x, y);
            const int expected = GreyPicture::luma_at(x, y);
            EXPECT_NEAR(shown.r, expected, 1) << x << "," << y;
            EXPECT_NEAR(shown.g, expected, 1) << x << "," << y;
            EXPECT_NEAR(shown.b, expected, 1) << x << "," << y;
            EXPECT_EQ(shown.a, 255);
        }
    }
    // Both start at values that the checks below refuse, so a query that writes nothing cannot
    // pass.
    GLint alignment = 0;
    GLint row_length = -1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(row_length, 0);
    quad->abandon();
    textures.reset();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PictureDrawing,
                         testing::Values(GreyPicture{PlaneLayout::ThreePlanes, 8, 8},
                                         GreyPicture{PlaneLayout::TwoPlanes, 8, 7},
                                         GreyPicture{PlaneLayout::ThreePlanes, 10, 6}));

}  // namespace
}  // namespace tindral::render
