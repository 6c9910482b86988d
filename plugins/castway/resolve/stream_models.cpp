/*
 * Maps the small enums to the names, labels, heights and successors that the rest of the plugin
 * uses, by way of constant tables. A value finds its row through row_for, which is also given a
 * fallback; the one lookup from text searches the names and turns the row's position back into the
 * enumerator. Nothing here keeps state, and the texts are string literals, so a caller has nothing
 * to free.
 */
#include "castway/resolve/stream_models.hpp"

#include <algorithm>

#include "base/enum_table.hpp"

namespace tindral::plugin::castway {
namespace {

struct QualityRow {
    const char* name;
    const char* label;
    int target_height;
    QualityPolicy next;
};

// Rows stand in the order of QualityPolicy, because the lookup by name casts a row's position to
// the policy. The last column forms the cycle Auto, 1080p, 720p, Audio and back to Auto; Best
// joins it at 1080p, but no row leads to Best.
constexpr auto kQualities = std::to_array<QualityRow>({
    {"auto", "Auto", 0, QualityPolicy::P1080},
    {"best", "Best", 0, QualityPolicy::P1080},
    {"1080p", "1080p", 1080, QualityPolicy::P720},
    {"720p", "720p", 720, QualityPolicy::Audio},
    {"audio", "Audio", 0, QualityPolicy::Auto},
});

QualityRow quality_row(QualityPolicy policy) {
    return row_for(kQualities, policy, {"auto", "Auto", 0, QualityPolicy::Auto});
}

struct ErrorRow {
    const char* name;
    const char* label;
};

// In the order of StreamErrorCategory. None has the value 12, one past the last row, so it is left
// to the fallback of error_row.
constexpr auto kErrors = std::to_array<ErrorRow>({
    {"resolve_tool_missing", "yt-dlp not found"},
    {"resolve_failed", "Failed to resolve URL"},
    {"unsupported_url", "Unsupported URL"},
    {"authentication_required", "Authentication required"},
    {"rate_limited", "Rate limited"},
    {"network", "Network error"},
    {"expired_stream", "Stream expired"},
    {"playback_open_failed", "Playback failed"},
    {"playback_decode_failed", "Decode error"},
    {"cancelled", "Cancelled"},
    {"not_found", "Not found"},
    {"refused", "Refused by the server"},
});

ErrorRow error_row(StreamErrorCategory category) {
    return row_for(kErrors, category, {"unknown", "Unknown error"});
}

}  // namespace

const char* quality_policy_name(QualityPolicy policy) {
    return quality_row(policy).name;
}

// The match is exact, case included: "1080p" sits at position 2 and gives P1080, while "1080P"
// finds no row and gives Auto.
QualityPolicy quality_policy_from_string(std::string_view name) {
    const auto* row = std::ranges::find(kQualities, name, &QualityRow::name);
    return row != kQualities.end() ? static_cast<QualityPolicy>(row - kQualities.begin())
                                   : QualityPolicy::Auto;
}

const char* quality_policy_display_label(QualityPolicy policy) {
    return quality_row(policy).label;
}

int quality_policy_target_height(QualityPolicy policy) {
    return quality_row(policy).target_height;
}

QualityPolicy cycle_quality_policy(QualityPolicy policy) {
    return quality_row(policy).next;
}

const char* stream_error_category_name(StreamErrorCategory category) {
    return error_row(category).name;
}

const char* stream_error_user_label(StreamErrorCategory category) {
    return error_row(category).label;
}

const char* refresh_trigger_name(RefreshTrigger trigger) {
    constexpr std::array kNames{"manual", "expiry", "playback_failure", "resolve_retry"};
    return row_for(kNames, trigger, "unknown");
}

const char* session_state_name(SessionState state) {
    constexpr std::array kNames{"idle",   "resolving",  "ready",   "opening", "playing",
                                "paused", "refreshing", "stopped", "error"};
    return row_for(kNames, state, "unknown");
}

const char* media_presentation_kind_name(MediaPresentationKind kind) {
    constexpr std::array kNames{"Video", "Audio"};
    return row_for(kNames, kind, "Unknown");
}

}  // namespace tindral::plugin::castway
