// What the panel's labels say, as functions of what they tell about.
#pragma once

#include <string>
#include <string_view>

#include "castway/browse/browse_state.hpp"
#include "castway/playback/media_queue.hpp"
#include "castway/resolve/stream_models.hpp"
#include "castway/search/search_session.hpp"

namespace tindral::plugin::castway {

inline constexpr const char* kPanelTitle = "Castway";
inline constexpr const char* kIdleText = "Idle";
inline constexpr const char* kNoMediaText = "No media playing";
inline constexpr const char* kStartHint = "Open a playlist or search to start playback";
inline constexpr const char* kSearchHint = "Type a query and press Enter";
inline constexpr const char* kEmptyQueueText = "Queue is empty";

/// To the nearest second: "2:05", and "1:02:05" from an hour on.
std::string format_time_value(double seconds);

/// Empty for a row that has none.
std::string row_badge(bool is_live, int duration_ms);

std::string sidebar_header(const BrowseState& browse, bool sidebar_shown);
std::string browse_header(const BrowseState& browse);
std::string search_header(const SearchSession& search);
std::string queue_header(const MediaQueue& queue);

/// For every state but `Error`, which has a message of its own.
const char* session_status_text(SessionState state, bool is_live);
/// The source, the queue's modes and the quality.
/// `fell_back` when the stream had none of that quality and plays at the automatic one.
std::string status_line(const std::string& source_name, const MediaQueue& queue,
                        QualityPolicy quality, bool fell_back = false);
std::string time_text(double position, double duration, bool is_live);
/// "From" and the host of a web address, or nothing.
std::string source_of(std::string_view url);
std::string volume_text(float volume, bool muted);

}  // namespace tindral::plugin::castway
