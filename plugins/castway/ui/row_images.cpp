/*
 * Keeps one host image per artwork address, with a mark that a request sets and a sweep clears, so
 * that the sweep can tell which images the lists still use.
 */
#include "castway/ui/row_images.hpp"

#include <utility>

namespace tindral::plugin::castway {

std::uint32_t RowImages::get_or_upload_image(const std::string& url) {
    const sdk::Host& host = services_.host;
    if (url.empty() || !host.has(&TindralHostApi::ui_upload_image_rgba)) {
        return 0;
    }
    if (const auto known = image_cache_.find(url); known != image_cache_.end()) {
        known->second.listed = true;
        return known->second.image;
    }
    if (const DecodedArtwork* artwork =
            find_or_request_artwork(services_.artwork_cache, services_.artwork_loader, url)) {
        Entry& entry = image_cache_[url];
        entry.image =
            host.ui_upload_image_rgba(artwork->pixels.data(), artwork->width, artwork->height);
        // A refused upload stays in the map as image 0 and counts no bytes, so it is not tried
        // again.
        entry.bytes = entry.image != 0 ? artwork->pixels.size() : 0;
        bytes_ += entry.bytes;
        return entry.image;
    }
    if (services_.artwork_cache.status(url) == ArtworkStatus::Failed) {
        // The empty entry makes later calls return 0 at the lookup above.
        image_cache_.try_emplace(url);
    }
    return 0;
}

void RowImages::release_unlisted() {
    // Measured once, so a crowded sweep drops every unlisted image, not just enough of them to
    // fit.
    const bool crowded =
        image_cache_.size() > ArtworkCache::kCapacity || bytes_ > ArtworkCache::kByteCapacity;
    for (auto next = image_cache_.begin(); next != image_cache_.end();) {
        // The exchange stands first so that the mark is cleared even when nothing is crowded.
        if (std::exchange(next->second.listed, false) || !crowded) {
            ++next;
        } else {
            release(next->second);
            bytes_ -= next->second.bytes;
            next = image_cache_.erase(next);
        }
    }
}

void RowImages::release_image_cache() {
    for (const auto& [url, entry] : image_cache_) {
        release(entry);
    }
    image_cache_.clear();
    bytes_ = 0;
}

void RowImages::release(const Entry& entry) const {
    if (entry.image != 0) {
        services_.host.ui_release_image(entry.image);
    }
}

}  // namespace tindral::plugin::castway
