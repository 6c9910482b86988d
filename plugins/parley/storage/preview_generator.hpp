#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/image.hpp"
#include "parley/storage/blob_store.hpp"
#include "render/expected.hpp"

namespace tindral::plugin::parley {

/// The preview's record, or the reason why there is none.
using PreviewResult = Expected<BlobInfo, std::string>;

/// Makes the small JPEG that stands for an image in the transcript.
class PreviewGenerator {
public:
    /// Admits a 50-megapixel photo. A larger image arrives all the same, without a preview.
    static constexpr std::int64_t kMaxSourcePixels = 52'000'000;
    /// Shrinking costs by the longer side too: a strip of one pixel would take many seconds.
    static constexpr int kMaxSourceSide = 32'768;
    static constexpr ImageSize kBox{220, 160};

    /// The store is borrowed.
    explicit PreviewGenerator(BlobStore& store) : store_(store) {}

    /// Makes the folder in which a preview is written before it is stored.
    void init(std::filesystem::path folder);

    /// Fits an image into kBox, without enlarging it.
    static ImageSize preview_size(ImageSize source);

    /// Gives the stored preview when there is one.
    PreviewResult generate_preview(BlobId source);

private:
    PreviewResult store_preview(BlobId source, const Image& image);

    BlobStore& store_;
    std::filesystem::path folder_;
};

}  // namespace tindral::plugin::parley
