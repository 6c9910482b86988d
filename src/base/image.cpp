#include "base/image.hpp"

#include <stb_image.h>

#include <utility>

#include "base/c_ptr.hpp"
#include "sdk/text.hpp"

namespace tindral {
namespace {

const stbi_uc* bytes_of(std::string_view encoded) {
    return reinterpret_cast<const stbi_uc*>(encoded.data());
}

}  // namespace

std::optional<ImageSize> probe_image(std::string_view encoded) {
    ImageSize size;
    int channels = 0;
    const bool known = std::in_range<int>(encoded.size()) &&
                       stbi_info_from_memory(bytes_of(encoded), static_cast<int>(encoded.size()),
                                             &size.width, &size.height, &channels) != 0;
    // A bitmap stored top row first has a negative height.
    if (size.height < 0 && size.height != INT32_MIN) {
        size.height = -size.height;
    }
    return known && size.width > 0 && size.height > 0 ? std::optional(size) : std::nullopt;
}

Expected<Image, std::string> decode_image(std::string_view encoded, std::int64_t max_pixels) {
    const std::optional<ImageSize> size = probe_image(encoded);
    if (!size) {
        return unexpected("unknown image type");
    }
    if (std::int64_t{size->width} * size->height > max_pixels) {
        return unexpected(sdk::format("image too large (%dx%d)", size->width, size->height));
    }

    Image image;
    int channels = 0;
    const CPtr<stbi_uc, stbi_image_free> pixels(
        stbi_load_from_memory(bytes_of(encoded), static_cast<int>(encoded.size()), &image.width,
                              &image.height, &channels, Image::kChannels));
    if (!pixels) {
        return unexpected(sdk::or_empty(stbi_failure_reason()));
    }
    const auto byte_count = std::int64_t{image.width} * image.height * Image::kChannels;
    image.pixels.assign(pixels.get(), pixels.get() + byte_count);
    return image;
}

}  // namespace tindral
