#pragma once

#include "render/geometry.hpp"

namespace tindral::media {

using render::kWholeTexture;
using render::Rect;
using render::Size;

/// The largest rectangle of the picture's shape, centred in `area`; all of it for an empty picture.
Rect letterbox(Size picture, Size area);

/// The largest part of the picture that has the target's shape, around its centre, in texture
/// coordinates.
Rect centre_crop(Size picture, const Rect& target);

}  // namespace tindral::media
