#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

/// The host's images for one panel's list rows. Each is uploaded once and kept while it is listed.
class RowImages {
public:
    explicit RowImages(PlayerServices& services) : services_(services) {}

    /// 0 while there is none. Starts the download of one that is new; one that has failed is not
    /// asked for again.
    std::uint32_t get_or_upload_image(const std::string& url);

    /// Call it when all lists have been written. Once there are more images, or more bytes of them,
    /// than the artwork cache holds, it gives back those that were not asked for since the last
    /// call.
    void release_unlisted();
    void release_image_cache();

private:
    struct Entry {
        std::uint32_t image = 0;
        std::size_t bytes = 0;
        bool listed = true;
    };

    void release(const Entry& entry) const;

    PlayerServices& services_;
    std::unordered_map<std::string, Entry> image_cache_;
    std::size_t bytes_ = 0;
};

}  // namespace tindral::plugin::castway
