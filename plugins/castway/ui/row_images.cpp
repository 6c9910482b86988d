#include "castway/ui/row_images.hpp"

#include <utility>

namespace tindral::plugin::castway {

std::uint32_t RowImages::get_or_upload_image(const std::string& url) {
    const sdk::Host& host = services_.host;
    if (url.empty() || !host.has(&TindralHostApi::ui_upload_image_rgba)) {
        return 0;
    }
    if (const auto known = images_.find(url); known != images_.end()) {
        known->second.listed = true;
        return known->second.image;
    }
    if (const DecodedArtwork* artwork =
            find_or_request_artwork(services_.artwork_cache, services_.artwork_loader, url)) {
        return images_[url].image = host.ui_upload_image_rgba(artwork->pixels.data(),
                                                              artwork->width, artwork->height);
    }
    if (services_.artwork_cache.status(url) == ArtworkStatus::Failed) {
        images_.try_emplace(url);
    }
    return 0;
}

void RowImages::release_unlisted() {
    const bool crowded = images_.size() > ArtworkCache::kCapacity;
    for (auto next = images_.begin(); next != images_.end();) {
        if (std::exchange(next->second.listed, false) || !crowded) {
            ++next;
        } else {
            release(next->second);
            next = images_.erase(next);
        }
    }
}

void RowImages::release() {
    for (const auto& [url, entry] : images_) {
        release(entry);
    }
    images_.clear();
}

void RowImages::release(const Entry& entry) const {
    if (entry.image != 0) {
        services_.host.ui_release_image(entry.image);
    }
}

}  // namespace tindral::plugin::castway
