/*
 * Builds the request to open a variant. Live ones count as network input, local addresses are
 * ruled out for all, and both time limits keep their defaults.
 */
#include "castway/resolve/media_open_request.hpp"

namespace tindral::plugin::castway {

MediaOpenRequest build_media_open_request(const StreamVariant& variant, const std::string& title) {
    return {.url = variant.playback_url(),
            .http = variant.http,
            .force_network = variant.is_live,
            .network_only = true,
            .seekable = variant.seekable,
            .title = title};
}

}  // namespace tindral::plugin::castway
