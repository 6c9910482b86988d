// What a search asks for and what it gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tindral::plugin::castway {

enum class SearchProviderKind : std::uint8_t { YouTube, Twitch, SoundCloud, Spotify };

const char* search_provider_display_name(SearchProviderKind kind);
std::optional<SearchProviderKind> search_provider_from_display_name(std::string_view name);
SearchProviderKind cycle_search_provider(SearchProviderKind kind);

enum class SearchResultKind : std::uint8_t {
    Video,
    Live,
    Vod,
    Track,
    Album,
    Artist,
    Playlist,
    Category,
    Channel,
};

const char* search_result_kind_badge(SearchResultKind kind);

enum class SearchState : std::uint8_t { Hidden, Idle, Searching, Results, Error };

const char* search_state_name(SearchState state);

struct SearchResultItem {
    SearchProviderKind provider = SearchProviderKind::YouTube;
    SearchResultKind kind = SearchResultKind::Video;
    std::string id;
    std::string url;  ///< what is played: a page's URL or a service's URI
    std::string title;
    std::string subtitle;
    std::string description;
    std::string thumbnail_url;
    std::string badge;  ///< a word in capitals, or a duration as "M:SS" or "H:MM:SS"
    bool is_live = false;
    bool playable = true;  ///< false for a row that only leads elsewhere

    bool operator==(const SearchResultItem&) const = default;
};

struct SearchQuery {
    SearchProviderKind provider = SearchProviderKind::YouTube;
    std::string text;
    bool live_only = false;
    bool library_mode = false;  ///< search the user's own library, not the catalogue
};

struct SearchPage {
    std::vector<SearchResultItem> items;
    std::string next_page_token;  ///< private to the provider; empty on the last page
    bool has_more = false;
};

struct SearchError {
    std::string provider;
    std::string message;  ///< for the user
    std::string detail;   ///< for the log
    bool retryable = false;
};

struct SearchCompletion {
    std::uint64_t generation = 0;
    std::uint64_t session_id = 0;
    bool failed = false;
    SearchPage page;
    SearchError error;
};

}  // namespace tindral::plugin::castway
