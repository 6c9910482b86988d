#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/image.hpp"

namespace tindral::plugin::castway {

using DecodedArtwork = Image;

enum class ArtworkStatus : std::uint8_t { Unknown, Loading, Ready, Failed };

/// What has become of each image URL, so that none is downloaded twice. Frame thread only.
class ArtworkCache {
public:
    static constexpr std::size_t kCapacity = 128;
    /// Of the pixels of all entries.
    static constexpr std::size_t kByteCapacity = std::size_t{64} << 20;

    /// Does not count as a use.
    ArtworkStatus status(const std::string& url) const;
    /// Null unless it is ready. Valid until the next `insert`.
    const DecodedArtwork* lookup(const std::string& url);

    void mark_loading(const std::string& url) { use(url).status = ArtworkStatus::Loading; }
    void mark_failed(const std::string& url) { use(url).status = ArtworkStatus::Failed; }
    /// Then forgets the entries that have gone unused the longest while there are more, or more
    /// bytes, than the capacity.
    void insert(const std::string& url, DecodedArtwork artwork);

    /// Of the pixels held.
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        ArtworkStatus status = ArtworkStatus::Unknown;
        DecodedArtwork artwork;
        std::uint64_t last_used = 0;
    };

    Entry& use(const std::string& url);
    void evict_if_needed();

    std::unordered_map<std::string, Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t use_tick_ = 0;
};

}  // namespace tindral::plugin::castway
