#include "parley/support/pictures.hpp"

#include <stb_image_write.h>

namespace tindral::plugin::parley {

using namespace std::string_literals;

std::string two_tone_png(int width, int height) {
    std::string pixels;
    for (int index = 0; index < width * height; ++index) {
        pixels += index / width < height / 2 ? "\xFF\0\0"s : "\0\0\xFF"s;
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* bytes, int count) {
            *static_cast<std::string*>(out) += std::string_view(static_cast<char*>(bytes), count);
        },
        &png, width, height, 3, pixels.data(), 0);
    return png;
}

std::string gif_bomb() {
    return "GIF89a\x20\x4E\x20\x4E\x80\0\0\0\0\0\xFF\xFF\xFF"
           ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;"s;
}

}  // namespace tindral::plugin::parley
