/*
 * Turns the state of browsing, search, the queue and playback into the strings that the labels
 * show. The functions keep nothing between calls. Row badges and the play time share one clock
 * format, and the headers test their conditions in order of precedence, so that the first that
 * holds decides the text.
 */
#include "castway/ui/panel_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/enum_table.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {

std::string format_time_value(double seconds) {
    constexpr double kLongest = 1e9;
    // A value that is not above 0, NaN included, becomes 0, and the cap keeps the rounded number
    // within an int even for infinity. Rounding comes before the split: 59.6 turns into 60 and
    // reads "1:00", where rounding the seconds alone would give "0:60".
    const int whole = seconds > 0 ? static_cast<int>(std::lround(std::min(seconds, kLongest))) : 0;
    const int hours = whole / 3600;
    const int minutes = whole / 60 % 60;
    return hours > 0 ? sdk::format("%d:%02d:%02d", hours, minutes, whole % 60)
                     : sdk::format("%d:%02d", minutes, whole % 60);
}

std::string row_badge(bool is_live, int duration_ms) {
    if (is_live) {
        return "LIVE";
    }
    // Dividing by 1000.0 keeps the fraction for the rounding: 1500 ms is 1.5 s and reads "0:02".
    return duration_ms > 0 ? format_time_value(duration_ms / 1000.0) : "";
}

std::string sidebar_header(const BrowseState& browse, bool sidebar_shown) {
    const std::string provider = search_provider_display_name(browse.provider());
    if (!sidebar_shown) {
        return "Sidebar hidden";
    }
    // Loading is tested before the error, so that an error cannot hide a fetch that is under way.
    if (browse.loading()) {
        return "Loading " + provider;
    }
    if (browse.has_error()) {
        return browse.error().message;
    }
    return browse.root_items().empty() ? "No library items" : provider;
}

std::string browse_header(const BrowseState& browse) {
    if (browse.loading()) {
        return browse.in_children() ? "Loading playlist..." : "Loading...";
    }
    if (browse.has_error()) {
        return browse.error().message;
    }
    if (!browse.in_children()) {
        return "Choose a library item from the sidebar";
    }
    return browse.node_title().empty() ? "Playlist" : browse.node_title();
}

std::string search_header(const SearchSession& search) {
    switch (search.state()) {
        case SearchState::Searching: return "Searching...";
        case SearchState::Results: return std::to_string(search.results().size()) + " results";
        case SearchState::Error: return search.last_error().message;
        default: return search.query().empty() ? kSearchHint : "Press Enter to search";
    }
}

std::string queue_header(const MediaQueue& queue) {
    std::string text =
        queue.has_current() ? "Now playing: " + queue.current()->title : kEmptyQueueText;
    if (!queue.upcoming().empty()) {
        text += "  Next up: " + std::to_string(queue.upcoming().size());
    }
    return text;
}

const char* session_status_text(SessionState state, bool is_live) {
    // The texts are looked up by state, so their order has to follow the values of `SessionState`.
    constexpr std::array kTexts{
        kNoMediaText, "Resolving media...",   "Ready",  "Opening stream...", "Playing",
        "Paused",     "Refreshing stream...", "Stopped"};
    return state == SessionState::Playing && is_live ? "Live playback"
                                                     : row_for(kTexts, state, kIdleText);
}

std::string status_line(const std::string& source_name, const MediaQueue& queue,
                        QualityPolicy quality, bool fell_back) {
    // The entries bring their own leading spaces, so that the first adds nothing at all. No
    // source, shuffle on and repeat one give "Idle  Shuffle On  Repeat One  " and then the
    // quality.
    constexpr std::array kRepeatTexts{"", "  Repeat All", "  Repeat One"};
    const std::string name = quality_policy_name(quality);
    return (source_name.empty() ? kIdleText : source_name) +
           (queue.shuffle_enabled() ? "  Shuffle On" : "") +
           row_for(kRepeatTexts, queue.repeat_mode(), "") + "  " +
           (fell_back ? "auto (no " + name + ")" : name);
}

std::string source_of(std::string_view url) {
    const std::size_t scheme = url.find("://");
    url.remove_prefix(scheme == std::string_view::npos ? 0 : scheme + 3);
    // The path goes before the search for '@', so that one in a path or query is not taken for the
    // end of a login. A port stays in the text.
    url = url.substr(0, url.find_first_of("/?#"));
    url = url.substr(url.find('@') == std::string_view::npos ? 0 : url.find('@') + 1);
    return url.empty() ? "" : "From " + std::string(url);
}

std::string time_text(double position, double duration, bool is_live) {
    if (is_live) {
        return "LIVE";
    }
    return format_time_value(position) + (duration > 0 ? " / " + format_time_value(duration) : "");
}

std::string volume_text(float volume, bool muted) {
    // Rounds to a whole percent, 0.126 to 13; `lround` returns a long, hence `%ld`.
    return muted ? "Muted" : sdk::format("Vol %ld%%", std::lround(volume * 100));
}

}  // namespace tindral::plugin::castway
