#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "castway/workers/cancel_flag.hpp"
#include "render/expected.hpp"

namespace tindral::plugin::castway {

struct HttpRequest {
    std::string origin;  ///< "http://" or "https://", the host, and perhaps ":" and a port
    std::string path;    ///< with its query
    std::vector<std::pair<std::string, std::string>> headers{};
    std::optional<std::string> form{};  ///< a URL-encoded body, which makes the request a POST
    std::chrono::seconds connect_timeout{10};
    std::chrono::seconds read_timeout{10};
    std::chrono::seconds write_timeout{5};
    /// For all of it, redirects included: a server that trickles must not hold on to us.
    std::chrono::milliseconds total_timeout{std::chrono::seconds(30)};
    /// Raising it ends the request within a fraction of a second.
    const CancelFlag* cancel = nullptr;
    bool follow_redirects = false;
    std::size_t max_body_bytes = std::size_t{16} << 20;  ///< counted after decompression
    std::string ca_file{};                               ///< empty: the system's authorities
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

/// Makes one request on a connection of its own, and blocks until it has ended. An answer of any
/// status is a success. The error says why there was none, and never quotes the request:
/// "Cancelled" and "Timed out" when the request was given up.
Expected<HttpResponse, std::string> send_http_request(const HttpRequest& request);

/// Percent-encodes all but the unreserved characters of RFC 3986.
std::string url_encode(std::string_view text);

}  // namespace tindral::plugin::castway
