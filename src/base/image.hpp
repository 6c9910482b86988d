#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/expected.hpp"

namespace tindral {

struct ImageSize {
    int width = 0;
    int height = 0;
};

/// 8-bit RGBA, top row first.
struct Image {
    static constexpr int kChannels = 4;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

/// The formats that are ever decoded. The decoder knows others, whose code is not fit for bytes
/// from outside, and those never reach it.
enum class ImageFormat { Png, Jpeg, Gif, Bmp };

/// Written as a list, such as {ImageFormat::Png, ImageFormat::Jpeg}.
class ImageFormats {
public:
    constexpr ImageFormats(std::initializer_list<ImageFormat> formats) {
        for (const ImageFormat format : formats) {
            bits_ |= bit(format);
        }
    }

    constexpr bool contains(ImageFormat format) const { return (bits_ & bit(format)) != 0; }

private:
    static constexpr unsigned bit(ImageFormat format) {
        return 1U << static_cast<unsigned>(format);
    }

    unsigned bits_ = 0;
};

/// The format that the signature at the start names.
std::optional<ImageFormat> image_format(std::string_view encoded);

/// The size that an encoded image of one of those formats claims, from its header alone.
std::optional<ImageSize> probe_image(std::string_view encoded);

/// Decodes an image from outside, when its signature is that of an `accepted` format. A few bytes
/// can claim gigabytes, so one of more than `max_pixels` is refused before anything is allocated.
/// The error is a short reason.
Expected<Image, std::string> decode_image(std::string_view encoded, ImageFormats accepted,
                                          std::int64_t max_pixels);

}  // namespace tindral
