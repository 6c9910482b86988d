#pragma once

#include <string>

namespace tindral::plugin::parley {

/// A PNG whose upper half is red and whose lower half is blue.
std::string two_tone_png(int width, int height);

/// A few bytes of GIF that claim 20,000 by 20,000 pixels.
std::string gif_bomb();

}  // namespace tindral::plugin::parley
