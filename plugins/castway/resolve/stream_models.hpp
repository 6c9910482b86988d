// The small values that the resolver, the stream sessions and the panel share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tindral::plugin::castway {

/// Which variant of a stream the user wants. `Best` chooses as `Auto` does.
enum class QualityPolicy : std::uint8_t { Auto, Best, P1080, P720, Audio };

const char* quality_policy_name(QualityPolicy policy);
/// The inverse of `quality_policy_name`; `Auto` for any other text.
QualityPolicy quality_policy_from_string(std::string_view name);
const char* quality_policy_display_label(QualityPolicy policy);
/// In pixels; 0 for a policy that names no height.
int quality_policy_target_height(QualityPolicy policy);
QualityPolicy cycle_quality_policy(QualityPolicy policy);

enum class StreamErrorCategory : std::uint8_t {
    ResolveToolMissing,
    ResolveFailed,
    UnsupportedUrl,
    AuthenticationRequired,
    RateLimited,
    Network,
    ExpiredStream,
    PlaybackOpenFailed,
    PlaybackDecodeFailed,
    Cancelled,
    NotFound,  ///< the server says there is nothing at the address
    Refused,   ///< the server will not give it, and saying so again will not change that
    None,
};

const char* stream_error_category_name(StreamErrorCategory category);
const char* stream_error_user_label(StreamErrorCategory category);

/// Why a session resolves its URL again in the background.
enum class RefreshTrigger : std::uint8_t { Manual, Expiry, PlaybackFailure, ResolveRetry };

const char* refresh_trigger_name(RefreshTrigger trigger);

enum class SessionState : std::uint8_t {
    Idle,
    Resolving,
    Ready,
    Opening,
    Playing,
    Paused,
    Refreshing,
    Stopped,
    Error,
};

const char* session_state_name(SessionState state);

enum class MediaPresentationKind : std::uint8_t { Video, Audio, Unknown };

const char* media_presentation_kind_name(MediaPresentationKind kind);

/// What a server wants to see in the requests for a variant.
struct HttpAuthContext {
    std::string user_agent;
    std::string referer;
    std::string cookies;
    std::vector<std::pair<std::string, std::string>> headers;

    bool empty() const { return *this == HttpAuthContext{}; }
    bool operator==(const HttpAuthContext&) const = default;
};

/// What the panel shows of whatever is playing.
struct AudioPresentation {
    std::string source_name;
    std::string title;
    std::string subtitle;
    std::string artwork_url;
    std::string uri;
    bool has_artwork = false;
    double position_seconds = 0;
    double duration_seconds = 0;  ///< 0 when unknown
    bool is_live = false;
    std::string badge;
};

}  // namespace tindral::plugin::castway
