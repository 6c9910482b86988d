#include "media-common/geometry.hpp"

#include <algorithm>

namespace tindral::media {
namespace {

Rect to_rect(Size size) {
    return {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
}

Rect fit(const Rect& shape, const Rect& area) {
    const float aspect = shape.width / shape.height;
    const float width = std::min(area.width, area.height * aspect);
    const float height = std::min(area.height, area.width / aspect);
    return {(area.width - width) / 2, (area.height - height) / 2, width, height};
}

}  // namespace

Rect letterbox(Size picture, Size area) {
    return picture.empty() ? to_rect(area) : fit(to_rect(picture), to_rect(area));
}

Rect centre_crop(Size picture, const Rect& target) {
    if (picture.empty() || target.empty()) {
        return kWholeTexture;
    }
    const Rect whole = to_rect(picture);
    const Rect part = fit(target, whole);
    return {part.x / whole.width, part.y / whole.height, part.width / whole.width,
            part.height / whole.height};
}

}  // namespace tindral::media
