// How FFmpeg is told to open an input, and what is done when a live one fails.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "castway/resolve/media_open_request.hpp"

namespace tindral::plugin {

bool is_network_input(const MediaOpenRequest& request);

/// Leaves out any header, user agent or referer that holds a line break, since that would let a
/// remote page write requests of its own.
std::map<std::string, std::string> input_options(const MediaOpenRequest& request);

struct LiveRetry {
    bool log = false;
    bool flush = false;
    std::chrono::milliseconds pause{};
};

/// What to do after this many failed reads in a row.
LiveRetry live_retry(long failures);

/// How long to wait after this many reads in a row that found nothing new. Each may be a request
/// for a playlist that is gone for good, so they soon become rare.
std::chrono::milliseconds live_poll_pause(long failures);

}  // namespace tindral::plugin
