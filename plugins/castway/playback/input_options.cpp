/*
 * Turns an open request into options for FFmpeg, and sets the pace at which a failing live input
 * is tried again. input_options() starts from the network set if the input counts as one, then
 * adds the protocol and HTTP entries. An empty value there means that the option is not wanted,
 * and such entries are removed at the end. The two live functions depend on nothing but the count
 * of failures.
 */
#include "castway/playback/input_options.hpp"

#include <algorithm>

namespace tindral::plugin {
namespace {

using Options = std::map<std::string, std::string>;

/// It binds the addresses inside a playlist too. "crypto" and "data" carry HLS keys and segments.
constexpr const char* kNetworkProtocols = "http,https,httpproxy,rtmp,rtmps,tcp,tls,crypto,data";

bool has_line_break(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

Options network_options(const MediaOpenRequest& request) {
    // FFmpeg takes rw_timeout in microseconds, so 10 s is written as 10000000.
    const std::chrono::microseconds timeout = request.network_timeout;
    return {
        {"reconnect", "1"},
        // From a server that ignores ranges, FFmpeg reconnects by starting over. That suits a
        // broadcast, but would repeat a recording for ever.
        {"reconnect_streamed", request.force_network ? "1" : "0"},
        {"reconnect_on_network_error", "1"},
        {"reconnect_on_http_error", "4xx,5xx"},
        {"reconnect_delay_max", "2"},
        {"rw_timeout", std::to_string(timeout.count())},
        {"http_persistent", "0"},
        {"fflags", "+discardcorrupt+genpts"},
        {"analyzeduration", "3000000"},
        {"probesize", "2097152"},
    };
}

std::string header_lines(const castway::HttpAuthContext& http) {
    std::string lines;
    for (const auto& [name, value] : http.headers) {
        // A line break would end the header early and turn the rest into a header of its own, so
        // such a pair is left out whole.
        if (!name.empty() && !has_line_break(name) && !has_line_break(value)) {
            lines.append(name).append(": ").append(value).append("\r\n");
        }
    }
    return lines;
}

}  // namespace

bool is_network_input(const MediaOpenRequest& request) {
    std::string url = request.url;
    std::ranges::transform(url, url.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return request.force_network || request.network_only || url.starts_with("http://") ||
           url.starts_with("https://") || url.find(".m3u8") != std::string::npos;
}

Options input_options(const MediaOpenRequest& request) {
    const castway::HttpAuthContext& http = request.http;
    Options options = is_network_input(request) ? network_options(request) : Options{};
    options.insert({
        {"protocol_whitelist", request.network_only ? kNetworkProtocols : ""},
        {"user_agent", has_line_break(http.user_agent) ? "" : http.user_agent},
        {"referer", has_line_break(http.referer) ? "" : http.referer},
        {"cookies", http.cookies},
        {"headers", header_lines(http)},
    });
    std::erase_if(options, [](const auto& option) { return option.second.empty(); });
    return options;
}

// Failures 1 to 3 are logged, then every 100th, and every 500th asks for a flush. The pause grows
// by 1 ms for each 16 failures, from 10 ms to its limit of 100 ms at 1440.
LiveRetry live_retry(long failures) {
    return {.log = failures <= 3 || failures % 100 == 0,
            .flush = failures % 500 == 0,
            .pause = std::chrono::milliseconds(std::min(10 + failures / 16, 100L))};
}

// The first 20 pauses add up to 0.1 s; after them it polls about once a second.
std::chrono::milliseconds live_poll_pause(long failures) {
    return std::chrono::milliseconds(failures <= 20 ? 5 : 1000);
}

}  // namespace tindral::plugin
