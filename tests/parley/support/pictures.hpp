#pragma once

#include <string>
#include <string_view>

namespace tindral::plugin::parley {

/// A PNG whose upper half is red and whose lower half is blue.
std::string two_tone_png(int width, int height);

/// A few bytes of GIF that claim 20,000 by 20,000 pixels.
std::string gif_bomb();

/// A grey picture of 2 by 2 pixels that the image library reads, in the format that the usual
/// extension names: "png", "jpg", "psd" (Photoshop), "hdr" (Radiance) or "pnm" (Netpbm).
std::string small_picture(std::string_view extension);

}  // namespace tindral::plugin::parley
