/*
 * Maps the search enums to their display texts and back, mostly through tables indexed by the
 * enum's value, so each table must keep the order of its enum.
 */
#include "castway/search/search_models.hpp"

#include "base/enum_table.hpp"

namespace tindral::plugin::castway {

const char* search_provider_display_name(SearchProviderKind kind) {
    constexpr std::array kNames{"YouTube", "Twitch", "SoundCloud", "Spotify"};
    return row_for(kNames, kind, "Unknown");
}

std::optional<SearchProviderKind> search_provider_from_display_name(std::string_view name) {
    using enum SearchProviderKind;
    // A new kind must be added to this list as well, or its name will not be found. The match is
    // exact: "youtube" gives no kind.
    for (const SearchProviderKind kind : {YouTube, Twitch, SoundCloud, Spotify}) {
        if (name == search_provider_display_name(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

SearchProviderKind cycle_search_provider(SearchProviderKind kind) {
    using enum SearchProviderKind;
    // Holds the successor of each kind but the last. Spotify has value 3, past these three rows,
    // so the fallback YouTube closes the ring.
    constexpr std::array kNext{Twitch, SoundCloud, Spotify};
    return row_for(kNext, kind, YouTube);
}

const char* search_result_kind_badge(SearchResultKind kind) {
    constexpr std::array kBadges{"VIDEO",  "LIVE",     "VOD",      "TRACK",  "ALBUM",
                                 "ARTIST", "PLAYLIST", "CATEGORY", "CHANNEL"};
    return row_for(kBadges, kind, "UNKNOWN");
}

const char* search_state_name(SearchState state) {
    constexpr std::array kNames{"Hidden", "Idle", "Searching", "Results", "Error"};
    return row_for(kNames, state, "Unknown");
}

}  // namespace tindral::plugin::castway
