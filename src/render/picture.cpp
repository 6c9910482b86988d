/*
 * Derives the number, channels and dimensions of a picture's planes from its layout and chroma
 * shifts, so that allocation and upload can agree on them.
 */
#include "render/picture.hpp"

namespace tindral::render {

int plane_count(PlaneLayout layout) {
    switch (layout) {
        case PlaneLayout::Rgba: return 1;
        case PlaneLayout::ThreePlanes: return 3;
        case PlaneLayout::TwoPlanes: return 2;
    }
    return 0;
}

int plane_channels(PlaneLayout layout, int plane) {
    if (layout == PlaneLayout::Rgba) {
        return 4;
    }
    return layout == PlaneLayout::TwoPlanes && plane == 1 ? 2 : 1;
}

Size plane_size(const Picture& picture, int plane) {
    if (plane == 0 || picture.layout == PlaneLayout::Rgba) {
        return picture.size;
    }
    // Adding one less than the divisor rounds up: 1919 with shift 1 gives 1920 >> 1 = 960, while
    // shift 0 leaves the length unchanged.
    const auto shrink = [](int length, int shift) { return (length + (1 << shift) - 1) >> shift; };
    return {shrink(picture.size.width, picture.chroma_shift_x),
            shrink(picture.size.height, picture.chroma_shift_y)};
}

}  // namespace tindral::render
