#pragma once

#include <string>

namespace tindral::plugin::castway {

/// Where the web services are. Each is an origin: a scheme, a host and perhaps a port.
struct Endpoints {
    std::string youtube_api = "https://www.googleapis.com";
    std::string youtube_web = "https://www.youtube.com";
    std::string youtube_images = "https://i.ytimg.com";
    std::string twitch_api = "https://api.twitch.tv";
    std::string twitch_auth = "https://id.twitch.tv";
    std::string twitch_web = "https://www.twitch.tv";
    std::string soundcloud_api = "https://api-v2.soundcloud.com";

    /// The authorities that vouch for these hosts, as a PEM file. Empty: the system's.
    std::string ca_file;
};

}  // namespace tindral::plugin::castway
