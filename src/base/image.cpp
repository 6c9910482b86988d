/*
 * Decodes images from memory with stb_image, behind checks that run from cheap to costly. The
 * signature picks the format, the header gives the size, and the caller's pixel limit is applied
 * to that size. A PNG's data is then inflated once into a bounded buffer, and only after that does
 * the real decoding start. Each step relies on the ones before it, so their order must stay.
 */
#include "base/image.hpp"

#include <stb_image.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/c_ptr.hpp"
#include "sdk/text.hpp"

namespace tindral {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

struct Signature {
    ImageFormat format;
    std::string_view start;
};

// The decoder takes the first of its formats whose test passes. None but that of its own format
// passes any of these starts, so no other decoder ever sees the bytes.
constexpr Signature kSignatures[] = {
    {ImageFormat::Png, kPngSignature}, {ImageFormat::Jpeg, "\xFF\xD8\xFF"},
    {ImageFormat::Gif, "GIF87a"},      {ImageFormat::Gif, "GIF89a"},
    {ImageFormat::Bmp, "BM"},
};

const stbi_uc* bytes_of(std::string_view encoded) {
    return reinterpret_cast<const stbi_uc*>(encoded.data());
}

/// The content of a PNG's data chunks. Empty for the variant that compresses them differently.
std::string png_data(std::string_view png) {
    constexpr std::size_t kChunkHead = 8;  // length and type
    constexpr std::size_t kChecksum = 4;
    std::string data;
    for (std::size_t at = kPngSignature.size(); at + kChunkHead <= png.size();) {
        std::size_t length = 0;
        // The length is stored with its highest byte first: 00 00 01 02 gives 258.
        for (const unsigned char byte : png.substr(at, 4)) {
            length = length << 8U | byte;
        }
        const std::string_view type = png.substr(at + 4, 4);
        // The empty result is no valid zlib stream, so `png_data_fits` fails and the image is
        // refused.
        if (type == "CgBI") {
            return {};
        }
        if (type == "IEND") {
            break;
        }
        // A length that runs past the end is cut by substr, and `at` then lies beyond the end,
        // which stops the loop.
        data += type == "IDAT" ? png.substr(at + kChunkHead, length) : "";
        at += kChunkHead + length + kChecksum;
    }
    return data;
}

/// The decoder inflates all of a PNG's data, however few pixels the header claims.
bool png_data_fits(std::string_view png, ImageSize size) {
    constexpr std::int64_t kWidestPixel = 8;
    constexpr std::int64_t kInterlaceMargin = 8;
    // Each row has a filter byte besides its pixels, and interlacing adds further short rows,
    // hence the margins. An image of 100x50 gets 101 * 8 * 58 = 46864 bytes. The cap is there
    // because the inflater takes its sizes as int.
    const auto room = static_cast<int>(std::min<std::int64_t>(
        INT32_MAX, (size.width + 1) * kWidestPixel * (size.height + kInterlaceMargin)));
    const auto rows = std::make_unique_for_overwrite<char[]>(room);
    const std::string data = png_data(png);
    // The inflater returns a negative number when the data is corrupt or does not fit into `room`.
    // The cast holds because the data is no longer than the whole file, whose size `probe_image`
    // found to fit an int.
    return stbi_zlib_decode_buffer(rows.get(), room, data.data(), static_cast<int>(data.size())) >=
           0;
}

}  // namespace

std::optional<ImageFormat> image_format(std::string_view encoded) {
    const auto* known = std::ranges::find_if(kSignatures, [&](const Signature& signature) {
        return encoded.starts_with(signature.start);
    });
    return known != std::end(kSignatures) ? std::optional(known->format) : std::nullopt;
}

std::optional<ImageSize> probe_image(std::string_view encoded) {
    ImageSize size;
    int channels = 0;
    // The tests run from left to right: stb_image sees the bytes only once the signature is known
    // and the size fits its int parameter.
    const bool known = image_format(encoded) && std::in_range<int>(encoded.size()) &&
                       stbi_info_from_memory(bytes_of(encoded), static_cast<int>(encoded.size()),
                                             &size.width, &size.height, &channels) != 0;
    // A bitmap stored top row first has a negative height.
    if (size.height < 0 && size.height != INT32_MIN) {
        size.height = -size.height;
    }
    return known && size.width > 0 && size.height > 0 ? std::optional(size) : std::nullopt;
}

Expected<Image, std::string> decode_image(std::string_view encoded, ImageFormats accepted,
                                          std::int64_t max_pixels) {
    const std::optional<ImageFormat> format = image_format(encoded);
    const std::optional<ImageSize> size =
        format && accepted.contains(*format) ? probe_image(encoded) : std::nullopt;
    if (!size) {
        return unexpected("unknown image type");
    }
    // Multiplied as 64-bit numbers, since 65536x65536 would already overflow an int.
    if (std::int64_t{size->width} * size->height > max_pixels) {
        return unexpected(sdk::format("image too large (%dx%d)", size->width, size->height));
    }
    if (format == ImageFormat::Png && !png_data_fits(encoded, *size)) {
        return unexpected("corrupt PNG data");
    }

    Image image;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, which is what makes
    // `byte_count` right. `channels` receives the file's own count and is not used.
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
