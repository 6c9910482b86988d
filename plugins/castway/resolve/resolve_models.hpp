// The records that carry one resolution from a stream session to yt-dlp and back.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "castway/resolve/stream_models.hpp"

namespace tindral::plugin::castway {

struct ResolveRequest {
    std::string url;
    bool use_browser_cookies = false;
    std::string cookie_browser;
    bool youtube_web_client = false;
};

/// One playable format. With neither `audio_only` nor `video_only` it has both, or is unknown.
struct StreamVariant {
    std::string id;         ///< never empty
    std::string format_id;  ///< as yt-dlp gave it
    std::string label;
    std::string manifest_url;
    std::string url;
    std::string fallback_url;
    HttpAuthContext http;
    // A number that is unknown is 0.
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0;
    std::int32_t bitrate_kbps = 0;
    bool is_live = false;
    bool seekable = true;
    bool audio_only = false;
    bool video_only = false;

    /// Empty for a variant that cannot be played.
    const std::string& playback_url() const {
        return !manifest_url.empty() ? manifest_url : !url.empty() ? url : fallback_url;
    }
};

/// The index of the last variant that `qualifies`. yt-dlp lists them from the worst to the best.
template <class Predicate>
std::optional<int> last_variant(const std::vector<StreamVariant>& variants, Predicate qualifies) {
    const auto found = std::find_if(variants.rbegin(), variants.rend(), qualifies);
    if (found == variants.rend()) {
        return std::nullopt;
    }
    return static_cast<int>(variants.rend() - found) - 1;
}

struct ResolvedMediaSource {
    std::string requested_url;
    std::string webpage_url;
    std::string title;
    std::string channel;
    std::string thumbnail_url;
    bool is_live = false;
    double duration_seconds = 0;
    std::vector<StreamVariant> variants;
    std::int32_t default_variant_index = -1;  ///< -1 exactly when there are no variants
    std::chrono::steady_clock::time_point resolved_at;
    /// When the variants' addresses should be taken to have run out.
    std::chrono::steady_clock::time_point expires_at;

    /// Null for an index outside the list.
    const StreamVariant* variant(int index) const {
        return index >= 0 && index < std::ssize(variants) ? &variants[index] : nullptr;
    }
};

struct ResolveError {
    StreamErrorCategory category = StreamErrorCategory::None;
    std::string message;  ///< for the user
    std::string detail;   ///< for the log
    std::string stderr_excerpt;
    std::int32_t exit_code = -1;
    bool retryable = false;
};

struct ResolveCompletion {
    std::uint64_t generation = 0;
    std::uint64_t session_id = 0;
    bool is_error = false;
    ResolvedMediaSource source;
    ResolveError error;
};

}  // namespace tindral::plugin::castway
