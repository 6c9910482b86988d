// Which decoded pictures the GPU converts, and with which colours.
#pragma once

#include <optional>

#include "base/av.hpp"
#include "render/picture.hpp"

namespace tindral::plugin {

/// The layout of the planes, and everything but their addresses; nothing for a frame whose pixel
/// format or colours the shader does not know, which is converted to RGBA instead.
std::optional<render::Picture> gpu_picture_format(const AVFrame& frame);

/// The file says nothing of the matrix, or nothing that FFmpeg knows.
bool is_unmarked(AVColorSpace colours);

/// Unmarked pictures take the colours of their kind: high definition from 1280 wide or more
/// than 576 high, standard definition below.
render::ColourMatrix matrix_of(AVColorSpace colours, render::Size size);

}  // namespace tindral::plugin
