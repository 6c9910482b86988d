// The pictures that the player presents, as the panel draws them, against ffmpeg's own conversion.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>

#include "base/files.hpp"
#include "castway/playback/media_player.hpp"
#include "castway/playback/stream_render_surface.hpp"
#include "sdk/text.hpp"
#include "support/clips.hpp"
#include "support/environment.hpp"
#include "support/gl_context.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::castway {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);

struct Difference {
    double mean = 0;  ///< over every channel of every pixel
    int most = 0;
};

std::ostream& operator<<(std::ostream& out, const Difference& difference) {
    return out << "mean " << difference.mean << ", most " << difference.most;
}

/// Over red, green and blue.
Difference difference(const Image& shown, const Image& expected) {
    EXPECT_EQ(shown.pixels.size(), expected.pixels.size());
    Difference found;
    long total = 0;
    long channels = 0;
    for (std::size_t i = 0; i < std::min(shown.pixels.size(), expected.pixels.size()); ++i) {
        if (i % 4 != 3) {
            const int apart = std::abs(shown.pixels[i] - expected.pixels[i]);
            total += apart;
            ++channels;
            found.most = std::max(found.most, apart);
        }
    }
    found.mean = channels > 0 ? static_cast<double>(total) / static_cast<double>(channels) : 0;
    return found;
}

/// The largest mean difference of any one row or column, which a seam or a shear shows in.
double worst_line(const Image& shown, const Image& expected) {
    double worst = 0;
    const auto line = [&](int x, int y, int dx, int dy, int length) {
        long total = 0;
        for (int step = 0; step < length; ++step, x += dx, y += dy) {
            for (int channel = 0; channel < 3; ++channel) {
                const std::size_t at =
                    (static_cast<std::size_t>(y) * shown.width + x) * 4 + channel;
                total += std::abs(shown.pixels.at(at) - expected.pixels.at(at));
            }
        }
        worst = std::max(worst, static_cast<double>(total) / (3.0 * length));
    };
    for (int y = 0; y < shown.height; ++y) {
        line(0, y, 1, 0, shown.width);
    }
    for (int x = 0; x < shown.width; ++x) {
        line(x, 0, 0, 1, shown.height);
    }
    return worst;
}

/// The first picture of the clip, as the player presents it and the panel draws it at its size.
Image presented(const std::filesystem::path& clip, ImageSize size) {
    test::TestHost host;
    MediaPlayer player(host.client("castway"));
    EXPECT_TRUE(player.open(clip.string()));
    player.play();
    const auto deadline = Clock::now() + kPatience;
    while (player.current_frame() == nullptr && player.state() == PlayerState::Playing &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.update(test::TestHost::kFrameTime);
    }
    const MediaFrame* frame = player.current_frame();
    if (frame == nullptr) {
        ADD_FAILURE() << "no picture came";
        return {};
    }
    const test::GlContext context;
    StreamRenderSurface surface;
    EXPECT_TRUE(surface.ensure_initialized());
    Image image = test::draw_to_image(size.width, size.height, [&] {
        surface.draw_frame(frame, player.frame_serial(), {size.width, size.height});
    });
    surface.release();
    return image;
}

struct Tagged {
    const char* name;
    ImageSize size;
    std::string source;    ///< a picture of lavfi
    std::string encoding;  ///< with its tags
    std::string scaler{};  ///< what ffmpeg is to be told that the file does not say

    friend void PrintTo(const Tagged& tagged, std::ostream* out) { *out << tagged.name; }
};

class PictureColours : public testing::TestWithParam<Tagged> {
protected:
    /// One picture of the source at the size asked for: the sources round their sizes to even
    /// ones, so a larger picture is cut down.
    std::filesystem::path clip() const {
        const Tagged& tagged = GetParam();
        const auto [width, height] = tagged.size;
        return test::run_ffmpeg(
            dir / "clip.mkv",
            sdk::format("-f lavfi -i %s=s=%dx%d:d=0.1,format=rgb24,crop=%d:%d:0:0 "
                        "-frames:v 1 %s",
                        tagged.source.c_str(), width + 1, height + 1, width, height,
                        tagged.encoding.c_str()));
    }

    test::TempDir dir;
};

TEST_P(PictureColours, AgreeWithFfmpegsOwnConversion) {
    const Tagged& tagged = GetParam();
    const auto file = clip();
    const Difference apart = difference(presented(file, tagged.size),
                                        test::ffmpeg_picture(file, tagged.size, tagged.scaler));
    EXPECT_LE(apart.mean, 3) << apart;
    EXPECT_LE(apart.most, 8) << apart;
}

const std::string kYuv420 = "-pix_fmt yuv420p ";

Tagged h264(const char* name, const std::string& format, const std::string& scaler = "",
            ImageSize size = {320, 180}) {
    return {name, size, "testsrc2", "-c:v libx264 -preset veryfast " + format, scaler};
}

INSTANTIATE_TEST_SUITE_P(
    MatricesAndRanges, PictureColours,
    testing::Values(h264("Bt601Limited", kYuv420 + "-colorspace smpte170m -color_range tv"),
                    h264("Bt601Full", kYuv420 + "-colorspace bt470bg -color_range pc"),
                    h264("Bt709Limited", kYuv420 + "-colorspace bt709 -color_range tv"),
                    h264("Bt709Full", kYuv420 + "-colorspace bt709 -color_range pc"),
                    h264("Bt2020Limited", kYuv420 + "-colorspace bt2020nc -color_range tv"),
                    h264("Bt709TenBits", "-pix_fmt yuv420p10le -colorspace bt709 -color_range tv"),
                    Tagged{"Bt709Nv12",
                           {320, 180},
                           "testsrc2",
                           "-c:v rawvideo -pix_fmt nv12 -colorspace bt709 -color_range tv"},
                    // Unmarked pictures have the colours of their size.
                    h264("UnmarkedSmall", kYuv420, "in_color_matrix=bt601"),
                    h264("UnmarkedLarge", kYuv420, "in_color_matrix=bt709", {1280, 720})),
    [](const testing::TestParamInfo<Tagged>& tagged) { return tagged.param.name; });

// Where the last chroma sample stands alone at the corner of an odd size, ffmpeg blends it with
// its neighbours: only a line can be asked to agree.
class OddSizes : public PictureColours {};

TEST_P(OddSizes, ShowNoSeamOrShear) {
    const Tagged& tagged = GetParam();
    const auto file = clip();
    const Image shown = presented(file, tagged.size);
    const Image expected = test::ffmpeg_picture(file, tagged.size, tagged.scaler);
    EXPECT_LE(difference(shown, expected).mean, 1);
    EXPECT_LE(worst_line(shown, expected), 3);
}

// The lossless codec keeps odd sizes, and pads its rows to an alignment of its own.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OddSizes,
    testing::Values(Tagged{"OddWidthAndHeight",
                           {321, 181},
                           "gradients",
                           "-c:v ffv1 " + kYuv420 + "-colorspace bt709 -color_range tv"},
                    Tagged{"OddWidthFullRange",
                           {201, 120},
                           "gradients",
                           "-c:v ffv1 " + kYuv420 + "-colorspace bt709 -color_range pc"}),
    [](const testing::TestParamInfo<Tagged>& tagged) { return tagged.param.name; });

/// Puts this matrix in place of the first track's, in an MP4 file: a, b, c, d in 16.16 fixed point.
void set_track_matrix(const std::filesystem::path& file, std::array<std::int32_t, 4> turn) {
    std::string bytes = *read_file(file);
    const std::size_t box = bytes.find("tkhd");
    ASSERT_NE(box, std::string::npos);
    // After the version, three times and the track's number, a reserved word, the duration, eight
    // reserved bytes, the layer, the group, the volume and two reserved bytes.
    const std::size_t matrix = box + 4 + 4 + 4 * 4 + 4 + 8 + 2 + 2 + 2 + 2;
    const std::array<std::int32_t, 9> numbers{turn[0], turn[1], 0, turn[2], turn[3],
                                              0,       0,       0, 1 << 30};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto value = static_cast<std::uint32_t>(numbers.at(i));
        for (int byte = 0; byte < 4; ++byte) {
            bytes.at(matrix + i * 4 + byte) = static_cast<char>(value >> (24 - 8 * byte));
        }
    }
    test::write_file(file, bytes);
}

struct Shaped {
    const char* name;
    std::string encoding;
    ImageSize shown;                       ///< the picture's shape on the screen
    std::array<std::int32_t, 4> matrix{};  ///< the track's, where it is not all 0
};

class PictureShapes : public testing::TestWithParam<Shaped> {
protected:
    test::TempDir dir;
};

TEST_P(PictureShapes, AreThoseFfmpegShows) {
    const Shaped& shaped = GetParam();
    const auto file =
        test::run_ffmpeg(dir / "clip.mp4",
                         "-f lavfi -i testsrc2=s=160x90:d=0.1 -frames:v 1 -c:v libx264 -preset "
                         "veryfast -pix_fmt yuv420p " +
                             shaped.encoding);
    if (shaped.matrix != std::array<std::int32_t, 4>{}) {
        ASSERT_NO_FATAL_FAILURE(set_track_matrix(file, shaped.matrix));
    }
    // ffmpeg turns the picture by itself, and is told its shape on the screen. It turns the planes
    // before it converts them, which moves its chroma samples by up to a pixel: a wrong turn or
    // shape is off by 80 or more.
    const auto [width, height] = shaped.shown;
    const Difference apart = difference(
        presented(file, shaped.shown),
        test::ffmpeg_picture(file, shaped.shown, sdk::format("w=%d:h=%d", width, height)));
    EXPECT_LE(apart.mean, 6) << apart;
}

constexpr std::int32_t kOne = 1 << 16;

INSTANTIATE_TEST_SUITE_P(
    Shapes, PictureShapes,
    testing::Values(Shaped{"WideSamples", "-vf setsar=2", {320, 90}},
                    Shaped{"Dvd", "-vf scale=72:58,setsar=64/45", {102, 58}},
                    Shaped{"TurnedRight", "", {90, 160}, {0, kOne, -kOne, 0}},
                    Shaped{"UpsideDown", "", {160, 90}, {-kOne, 0, 0, -kOne}},
                    Shaped{"TurnedLeft", "", {90, 160}, {0, -kOne, kOne, 0}},
                    Shaped{"Mirrored", "", {160, 90}, {-kOne, 0, 0, kOne}},
                    Shaped{"TurnedAndMirrored", "", {90, 160}, {0, kOne, kOne, 0}},
                    Shaped{"TurnedWideSamples", "-vf setsar=2", {90, 320}, {0, kOne, -kOne, 0}}),
    [](const testing::TestParamInfo<Shaped>& shaped) { return shaped.param.name; });

TEST(PictureRange, FullRangeShowsTheSameCodesOtherwise) {
    const test::TempDir dir;
    const ImageSize size{320, 180};
    const auto limited = test::run_ffmpeg(
        dir / "limited.mkv", "-f lavfi -i testsrc2=s=320x180:d=0.1 -frames:v 1 -c:v libx264 " +
                                 kYuv420 + "-colorspace bt709 -color_range tv");
    // The same codes, marked as full range.
    const auto full = test::run_ffmpeg(
        dir / "full.mkv", "-i limited.mkv -c copy -bsf:v h264_metadata=video_full_range_flag=1");

    const Image limited_shown = presented(limited, size);
    const Image full_shown = presented(full, size);
    EXPECT_GE(difference(limited_shown, full_shown).mean, 8);
    const Difference full_apart = difference(full_shown, test::ffmpeg_picture(full, size));
    EXPECT_LE(full_apart.mean, 3) << full_apart;
    EXPECT_LE(full_apart.most, 8) << full_apart;
}

}  // namespace
}  // namespace tindral::plugin::castway
