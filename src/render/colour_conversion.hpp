#pragma once

#include <glm/mat4x4.hpp>

#include "render/picture.hpp"

namespace tindral::render {

/// Takes (luma, blue difference, red difference, 1), each sample as a texture reads it (its code
/// over the largest code of its 8- or 16-bit word), to linear combinations of R, G and B in 0..1.
glm::mat4 yuv_to_rgb(ColourMatrix matrix, ColourRange range, int bits);

}  // namespace tindral::render
