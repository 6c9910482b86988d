#pragma once

#include <chrono>
#include <string>

#include "castway/resolve/resolve_models.hpp"

namespace tindral::plugin {

struct MediaOpenRequest {
    std::string url;  ///< or a file's path
    castway::HttpAuthContext http;
    /// The source is live: it is a network input whatever its URL looks like.
    bool force_network = false;
    /// The URL comes from a remote page, and so must not lead to a local file or pipe.
    bool network_only = false;
    bool seekable = true;
    std::string title;
    /// How long a server may stay silent before the connection counts as lost.
    std::chrono::milliseconds network_timeout{15'000};
    /// How long connecting and probing may take in all.
    std::chrono::milliseconds opening_deadline{30'000};
};

namespace castway {

MediaOpenRequest build_media_open_request(const StreamVariant& variant, const std::string& title);

}  // namespace castway
}  // namespace tindral::plugin
