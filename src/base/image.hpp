#pragma once

#include <cstdint>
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

/// The size that an encoded image claims, from its header alone.
std::optional<ImageSize> probe_image(std::string_view encoded);

/// Decodes an image from outside. A few bytes can claim gigabytes, so one of more than
/// `max_pixels` is refused before anything is allocated. The error is a short reason.
Expected<Image, std::string> decode_image(std::string_view encoded, std::int64_t max_pixels);

}  // namespace tindral
