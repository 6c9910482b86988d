/*
 * Decides whether a decoded frame can go to the shader as it is, and describes it if so.
 * `gpu_picture_format` looks the pixel format up in a table, turns away colours without a known
 * matrix, and fills in the picture from the table row and the frame. `matrix_of` settles unmarked
 * colours by the picture's size. Nothing here keeps state.
 */
#include "castway/playback/picture_format.hpp"

#include <algorithm>
#include <array>

namespace tindral::plugin {
namespace {

using render::ColourMatrix;
using render::ColourRange;
using render::PlaneLayout;

// The shifts halve the chroma planes: with 1 and 0, a 1920x1080 picture has chroma planes of
// 960x1080.
struct Layout {
    AVPixelFormat format;
    PlaneLayout layout;
    int bits;
    int shift_x;
    int shift_y;
    bool full_range;  ///< whatever the frame says
};

constexpr std::array kLayouts{
    Layout{AV_PIX_FMT_YUV420P, PlaneLayout::ThreePlanes, 8, 1, 1, false},
    Layout{AV_PIX_FMT_YUVJ420P, PlaneLayout::ThreePlanes, 8, 1, 1, true},
    Layout{AV_PIX_FMT_YUV422P, PlaneLayout::ThreePlanes, 8, 1, 0, false},
    Layout{AV_PIX_FMT_YUVJ422P, PlaneLayout::ThreePlanes, 8, 1, 0, true},
    Layout{AV_PIX_FMT_YUV444P, PlaneLayout::ThreePlanes, 8, 0, 0, false},
    Layout{AV_PIX_FMT_YUVJ444P, PlaneLayout::ThreePlanes, 8, 0, 0, true},
    Layout{AV_PIX_FMT_NV12, PlaneLayout::TwoPlanes, 8, 1, 1, false},
    Layout{AV_PIX_FMT_YUV420P10LE, PlaneLayout::ThreePlanes, 10, 1, 1, false},
    Layout{AV_PIX_FMT_YUV422P10LE, PlaneLayout::ThreePlanes, 10, 1, 0, false},
    Layout{AV_PIX_FMT_YUV444P10LE, PlaneLayout::ThreePlanes, 10, 0, 0, false},
};

// Unmarked colours pass, because `matrix_of` has a rule for them. Marked ones that are not listed
// must be refused here, since `matrix_of` would give them a matrix by size too.
bool has_known_matrix(AVColorSpace colours) {
    switch (colours) {
        case AVCOL_SPC_BT709:
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_BT2020_NCL: return true;
        default: return is_unmarked(colours);
    }
}

}  // namespace

bool is_unmarked(AVColorSpace colours) {
    return colours == AVCOL_SPC_UNSPECIFIED || colours == AVCOL_SPC_RESERVED ||
           colours >= AVCOL_SPC_NB;
}

render::ColourMatrix matrix_of(AVColorSpace colours, render::Size size) {
    switch (colours) {
        case AVCOL_SPC_BT709: return ColourMatrix::Bt709;
        case AVCOL_SPC_BT2020_NCL: return ColourMatrix::Bt2020;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return ColourMatrix::Bt601;
        // For example, 1280x720 and 1024x600 get Bt709, while 720x576 gets Bt601.
        default:
            return size.width >= 1280 || size.height > 576 ? ColourMatrix::Bt709
                                                           : ColourMatrix::Bt601;
    }
}

std::optional<render::Picture> gpu_picture_format(const AVFrame& frame) {
    const auto found = std::ranges::find(kLayouts, frame.format, &Layout::format);
    if (found == kLayouts.end() || !has_known_matrix(frame.colorspace)) {
        return std::nullopt;
    }
    const render::Picture picture{
        .layout = found->layout,
        .size = {frame.width, frame.height},
        .bits = found->bits,
        .chroma_shift_x = found->shift_x,
        .chroma_shift_y = found->shift_y,
        .matrix = matrix_of(frame.colorspace, {frame.width, frame.height}),
        .range = found->full_range || frame.color_range == AVCOL_RANGE_JPEG ? ColourRange::Full
                                                                            : ColourRange::Limited,
    };
    // Rows stored bottom up are left to the scaler.
    for (int plane = 0; plane < render::plane_count(picture.layout); ++plane) {
        // FFmpeg marks rows stored bottom up with a negative linesize. Only the planes of the
        // layout are checked, since NV12 has no third one.
        if (frame.data[plane] == nullptr || frame.linesize[plane] <= 0) {
            return std::nullopt;
        }
    }
    return picture;
}

}  // namespace tindral::plugin
