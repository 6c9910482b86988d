#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

/// The host's images for one panel's list rows. Each is uploaded once and kept until `release`.
class RowImages {
public:
    explicit RowImages(PlayerServices& services) : services_(services) {}

    /// 0 while there is none. Starts the download of one that is new; one that has failed is not
    /// asked for again.
    std::uint32_t get_or_upload_image(const std::string& url);

    void release();

private:
    PlayerServices& services_;
    std::unordered_map<std::string, std::uint32_t> images_;
};

}  // namespace tindral::plugin::castway
