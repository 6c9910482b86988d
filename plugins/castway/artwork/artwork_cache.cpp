/*
 * Maps each URL to its state and pixels, while a running byte total and a use counter decide what
 * to evict.
 */
#include "castway/artwork/artwork_cache.hpp"

#include <algorithm>
#include <utility>

namespace tindral::plugin::castway {

ArtworkStatus ArtworkCache::status(const std::string& url) const {
    const auto found = entries_.find(url);
    return found != entries_.end() ? found->second.status : ArtworkStatus::Unknown;
}

const DecodedArtwork* ArtworkCache::lookup(const std::string& url) {
    // Tests the status first, since `use` would create an entry for an unknown URL.
    return status(url) == ArtworkStatus::Ready ? &use(url).artwork : nullptr;
}

void ArtworkCache::insert(const std::string& url, DecodedArtwork artwork) {
    Entry& entry = use(url);
    entry.status = ArtworkStatus::Ready;
    // The new size is read before the move empties `artwork`. Replacing 100 bytes with 40 at a
    // total of 500 gives 540, then 440.
    bytes_ += artwork.pixels.size();
    bytes_ -= std::exchange(entry.artwork, std::move(artwork)).pixels.size();
    evict_if_needed();
}

ArtworkCache::Entry& ArtworkCache::use(const std::string& url) {
    Entry& entry = entries_[url];
    entry.last_used = ++use_tick_;
    return entry;
}

void ArtworkCache::evict_if_needed() {
    // The entry just inserted has the highest tick and is the last one left, so it survives even
    // if it alone exceeds the byte limit.
    while (entries_.size() > 1 && (entries_.size() > kCapacity || bytes_ > kByteCapacity)) {
        const auto oldest = std::ranges::min_element(
            entries_, {}, [](const auto& entry) { return entry.second.last_used; });
        bytes_ -= oldest->second.artwork.pixels.size();
        entries_.erase(oldest);
    }
}

}  // namespace tindral::plugin::castway
