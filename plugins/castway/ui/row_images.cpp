#include "castway/ui/row_images.hpp"

namespace tindral::plugin::castway {

std::uint32_t RowImages::get_or_upload_image(const std::string& url) {
    const sdk::Host& host = services_.host;
    if (url.empty() || !host.has(&TindralHostApi::ui_upload_image_rgba)) {
        return 0;
    }
    if (const auto known = images_.find(url); known != images_.end()) {
        return known->second;
    }
    if (const DecodedArtwork* artwork =
            find_or_request_artwork(services_.artwork_cache, services_.artwork_loader, url)) {
        return images_[url] = host.ui_upload_image_rgba(artwork->pixels.data(), artwork->width,
                                                        artwork->height);
    }
    if (services_.artwork_cache.status(url) == ArtworkStatus::Failed) {
        images_[url] = 0;
    }
    return 0;
}

void RowImages::release() {
    for (const auto& [url, image] : images_) {
        if (image != 0) {
            services_.host.ui_release_image(image);
        }
    }
    images_.clear();
}

}  // namespace tindral::plugin::castway
