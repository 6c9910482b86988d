/*
 * Turns a stored image into a small JPEG and files it in the blob store as that image's preview. A
 * request is answered from the store when a preview exists; otherwise the blob is checked,
 * decoded, shrunk, written to a temporary file and handed to the store. Each step that fails ends
 * the request with a short text saying which one it was. `init` has to come first, since it sets
 * the folder for the temporary file.
 */
#include "parley/storage/preview_generator.hpp"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>

#include "base/files.hpp"
#include "parley/storage/paths.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kJpegQuality = 80;

// An image that already has the wanted size is copied as it is; nothing comes back when the
// resizer reports failure.
std::optional<Image> resized(const Image& source, ImageSize size) {
    if (size.width == source.width && size.height == source.height) {
        return source;
    }
    Image target{size.width, size.height};
    // The cast comes first so that the whole product is computed in `size_t` and not in `int`.
    target.pixels.resize(static_cast<std::size_t>(size.width) * size.height * Image::kChannels);
    // A stride of 0 tells stb that the rows follow each other without padding.
    const int done =
        stbir_resize_uint8(source.pixels.data(), source.width, source.height, 0,
                           target.pixels.data(), target.width, target.height, 0, Image::kChannels);
    return done != 0 ? std::optional(std::move(target)) : std::nullopt;
}

// Both limits are needed: 10000x6000 passes the side limit but has 60,000,000 pixels, while
// 40000x10 has few pixels and too long a side. The product is widened to 64 bits before it is
// compared.
bool is_too_large(ImageSize size) {
    return std::max(size.width, size.height) > PreviewGenerator::kMaxSourceSide ||
           std::int64_t{size.width} * size.height > PreviewGenerator::kMaxSourcePixels;
}

/// The format that the MIME type announces, when it is one that gets a preview.
std::optional<ImageFormat> previewed_format(std::string_view mime_type) {
    using Previewed = std::pair<std::string_view, ImageFormat>;
    constexpr Previewed kPreviewed[] = {
        {"image/png", ImageFormat::Png},
        {"image/jpeg", ImageFormat::Jpeg},
        {"image/gif", ImageFormat::Gif},
    };
    const auto* known = std::ranges::find(kPreviewed, mime_type, &Previewed::first);
    return known != std::end(kPreviewed) ? std::optional(known->second) : std::nullopt;
}

Expected<Image, std::string> load_image(const BlobInfo& blob) {
    if (!blob.available()) {
        return unexpected("blob not available");
    }
    const std::optional<ImageFormat> announced = previewed_format(blob.mime_type);
    if (!announced) {
        return unexpected("not a previewable mime type");
    }
    // A file that cannot be read goes on as empty data and gets no error text of its own.
    const std::string encoded = read_file(blob.local_path).value_or("");
    // The size is judged before the decoder runs, so an oversized image is refused without being
    // unpacked. When no size can be found, the decoder's own pixel limit still applies.
    if (const auto size = probe_image(encoded); size && is_too_large(*size)) {
        return unexpected("invalid image dimensions");
    }
    // The peer names the type; the bytes may be of another that the decoder also reads.
    auto image = decode_image(encoded, {*announced}, PreviewGenerator::kMaxSourcePixels);
    if (!image) {
        return unexpected("stbi_load failed");
    }
    return image;
}

}  // namespace

void PreviewGenerator::init(std::filesystem::path folder) {
    folder_ = std::move(folder);
    make_folders(folder_);
}

// The tighter side sets one scale for both, so the proportions stay: 880x320 allows 0.25 and 0.5,
// and becomes 220x80. Fractions are cut off, and a side that would reach 0 is raised to 1:
// 28160x64 is scaled by 1/128 to 220x1.
ImageSize PreviewGenerator::preview_size(ImageSize source) {
    const auto width = static_cast<float>(source.width);
    const auto height = static_cast<float>(source.height);
    const float scale = std::min({1.0F, kBox.width / width, kBox.height / height});
    return {std::max(static_cast<int>(width * scale), 1),
            std::max(static_cast<int>(height * scale), 1)};
}

PreviewResult PreviewGenerator::generate_preview(BlobId source) {
    if (std::optional<BlobInfo> existing = store_.get_preview_info(source)) {
        return std::move(*existing);
    }
    const std::optional<BlobInfo> blob = store_.get_info(source);
    if (!blob) {
        return unexpected("source blob not found");
    }
    const auto image = load_image(*blob);
    if (!image) {
        return unexpected(image.error());
    }
    const std::optional<Image> small = resized(*image, preview_size({image->width, image->height}));
    if (!small) {
        return unexpected("malloc failed for resize buffer");
    }
    return store_preview(source, *small);
}

// The JPEG on disk is only a carrier. It is unlinked whether or not the store accepted it, so the
// store must have taken what it needs before `create_preview_blob` returns.
PreviewResult PreviewGenerator::store_preview(BlobId source, const Image& image) {
    const std::filesystem::path file = folder_ / ("preview_" + to_string(source) + ".jpg");
    const bool written = stbi_write_jpg(file.c_str(), image.width, image.height, Image::kChannels,
                                        image.pixels.data(), kJpegQuality) != 0;
    std::optional<BlobInfo> preview =
        written ? store_.create_preview_blob(source, file, "image/jpeg", image.width, image.height)
                : std::nullopt;
    ::unlink(file.c_str());
    if (!preview) {
        // `written` tells the two causes of a missing preview apart.
        return unexpected(written ? "create_preview_blob failed" : "stbi_write_jpg failed");
    }
    return std::move(*preview);
}

}  // namespace tindral::plugin::parley
