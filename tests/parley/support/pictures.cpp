#include "parley/support/pictures.hpp"

#include <stb_image_write.h>

namespace tindral::plugin::parley {

using namespace std::string_literals;

namespace {

void append(void* out, void* bytes, int count) {
    *static_cast<std::string*>(out) += std::string_view(static_cast<char*>(bytes), count);
}

}  // namespace

std::string two_tone_png(int width, int height) {
    std::string pixels;
    for (int index = 0; index < width * height; ++index) {
        pixels += index / width < height / 2 ? "\xFF\0\0"s : "\0\0\xFF"s;
    }
    std::string png;
    stbi_write_png_to_func(append, &png, width, height, 3, pixels.data(), 0);
    return png;
}

std::string gif_bomb() {
    return "GIF89a\x20\x4E\x20\x4E\x80\0\0\0\0\0\xFF\xFF\xFF"
           ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;"s;
}

std::string small_picture(std::string_view extension) {
    const std::string grey(12, '\x80');
    std::string encoded;
    if (extension == "png") {
        stbi_write_png_to_func(append, &encoded, 2, 2, 3, grey.data(), 0);
    } else if (extension == "jpg") {
        stbi_write_jpg_to_func(append, &encoded, 2, 2, 3, grey.data(), 90);
    } else if (extension == "psd") {
        // Version 1, three channels of 2 by 2 bytes in RGB mode, no optional sections, raw planes.
        encoded = "8BPS\0\x01\0\0\0\0\0\0\0\x03\0\0\0\x02\0\0\0\x02\0\x08\0\x03"s +
                  std::string(14, '\0') + grey;
    } else if (extension == "hdr") {
        // Rows this short are never run-length coded; an exponent of 136 scales by 1.
        encoded = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n"s;
        for (int pixel = 0; pixel < 4; ++pixel) {
            encoded += "\x80\x80\x80\x88";
        }
    } else if (extension == "pnm") {
        encoded = "P6 2 2 255\n" + grey;
    }
    return encoded;
}

}  // namespace tindral::plugin::parley
