// Reads what yt-dlp prints. Much of it comes from a remote page, so nothing is taken on trust.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "castway/resolve/resolve_models.hpp"
#include "render/expected.hpp"

namespace tindral::plugin::castway {

using YtDlpParseResult = Expected<ResolvedMediaSource, ResolveError>;

/// Fails only for a text that is not one JSON object; a member of the wrong type reads as absent.
YtDlpParseResult parse_ytdlp_json(std::string_view json, const std::string& requested_url);

StreamErrorCategory classify_ytdlp_stderr(std::string_view error_output);
/// The first HTTP status that yt-dlp quotes from a server's answer.
std::optional<int> http_status_in(std::string_view error_output);

}  // namespace tindral::plugin::castway
