#include "parley/storage/preview_generator.hpp"

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>

#include "base/files.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kJpegQuality = 80;

std::optional<Image> resized(const Image& source, ImageSize size) {
    if (size.width == source.width && size.height == source.height) {
        return source;
    }
    Image target{size.width, size.height};
    target.pixels.resize(static_cast<std::size_t>(size.width) * size.height * Image::kChannels);
    const int done =
        stbir_resize_uint8(source.pixels.data(), source.width, source.height, 0,
                           target.pixels.data(), target.width, target.height, 0, Image::kChannels);
    return done != 0 ? std::optional(std::move(target)) : std::nullopt;
}

std::optional<std::string> encode_jpeg(const Image& image) {
    const auto append = [](void* jpeg, void* bytes, int count) {
        static_cast<std::string*>(jpeg)->append(static_cast<const char*>(bytes), count);
    };
    std::string jpeg;
    const int done = stbi_write_jpg_to_func(append, &jpeg, image.width, image.height,
                                            Image::kChannels, image.pixels.data(), kJpegQuality);
    return done != 0 ? std::optional(std::move(jpeg)) : std::nullopt;
}

Expected<Image, std::string> load_image(const BlobInfo& blob) {
    if (!blob.available()) {
        return unexpected("blob not available");
    }
    if (!PreviewGenerator::can_preview(blob.mime_type)) {
        return unexpected("not a previewable mime type");
    }
    auto image =
        decode_image(read_file(blob.local_path).value_or(""), PreviewGenerator::kMaxSourcePixels);
    if (!image) {
        return unexpected("stbi_load failed: " + image.error());
    }
    return image;
}

}  // namespace

bool PreviewGenerator::can_preview(std::string_view mime_type) {
    return mime_type == "image/png" || mime_type == "image/jpeg" || mime_type == "image/gif";
}

ImageSize PreviewGenerator::preview_size(ImageSize source) {
    const std::int64_t width = source.width;
    const std::int64_t height = source.height;
    if (width <= kBox.width && height <= kBox.height) {
        return source;
    }
    const auto at_least_one = [](std::int64_t length) { return std::max<int>(length, 1); };
    const bool wider_than_box = width * kBox.height >= height * kBox.width;
    return wider_than_box ? ImageSize{kBox.width, at_least_one(height * kBox.width / width)}
                          : ImageSize{at_least_one(width * kBox.height / height), kBox.height};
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
    const std::optional<std::string> jpeg = encode_jpeg(*small);
    if (!jpeg) {
        return unexpected("stbi_write_jpg failed");
    }
    std::optional<BlobInfo> preview =
        store_.create_preview_blob(source, *jpeg, "image/jpeg", small->width, small->height);
    if (!preview) {
        return unexpected("create_preview_blob failed");
    }
    return std::move(*preview);
}

}  // namespace tindral::plugin::parley
