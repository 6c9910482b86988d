/*
 * Turns a query into one call to the bridge and its result into rows for the search page. search
 * picks the library or the catalogue, read_hit copies each row out of the bridge's result, and
 * make_spotify_row derives the kind, subtitle and badge to show. A CPtr frees the result on every
 * way out, so the rows must hold copies. Only catalogue searches have further pages, with the
 * offset carried in the page token.
 */
#include "castway/spotify/spotify_search_provider.hpp"

#include <algorithm>

#include "base/c_ptr.hpp"
#include "castway/search/provider_support.hpp"
#include "castway/spotify/bridge_text.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr int kLibraryLimit = 50;

// Unknown or empty text counts as a track, which also makes the row playable.
SearchResultKind kind_from_text(std::string_view kind) {
    return kind == "album"      ? SearchResultKind::Album
           : kind == "artist"   ? SearchResultKind::Artist
           : kind == "playlist" ? SearchResultKind::Playlist
                                : SearchResultKind::Track;
}

std::string subtitle_for(SearchResultKind kind, const SpotifyHit& hit) {
    switch (kind) {
        case SearchResultKind::Album: return join_present(hit.artist, " · ", hit.album);
        case SearchResultKind::Artist: return hit.artist;
        case SearchResultKind::Playlist: return hit.artist.empty() ? "" : "by " + hit.artist;
        default: return join_present(hit.artist, " – ", hit.album);
    }
}

// The values fill SpotifyHit by position, so their order must follow its members.
SpotifyHit read_hit(const SpSearchResult* result, int row) {
    return {sdk::or_empty(sp_search_result_kind(result, row)),
            sdk::or_empty(sp_search_result_uri(result, row)),
            sdk::or_empty(sp_search_result_name(result, row)),
            sdk::or_empty(sp_search_result_artist(result, row)),
            sdk::or_empty(sp_search_result_album(result, row)),
            sdk::or_empty(sp_search_result_art_url(result, row)),
            sp_search_result_duration_ms(result, row)};
}

}  // namespace

SearchResultItem make_spotify_row(const SpotifyHit& hit) {
    const SearchResultKind kind = kind_from_text(hit.kind);
    const bool is_track = kind == SearchResultKind::Track;
    // Whole seconds, with the rest cut off: 215900 ms gives 215 and the badge 3:35. A track
    // without a duration gets the badge of its kind.
    const int seconds = hit.duration_ms / 1000;
    return {.provider = SearchProviderKind::Spotify,
            .kind = kind,
            .id = hit.uri,
            .url = hit.uri,
            .title = hit.name,
            .subtitle = subtitle_for(kind, hit),
            .thumbnail_url = hit.artwork_url,
            .badge = is_track && hit.duration_ms > 0
                         ? sdk::format("%d:%02d", seconds / 60, seconds % 60)
                         : search_result_kind_badge(kind),
            .playable = is_track};
}

bool SpotifySearchProvider::search(const SearchQuery& query, const std::string& page_token,
                                   const CancelFlag* cancel, SearchPage* page,
                                   SearchError* error) const {
    const auto fail = [&](SearchError failure) {
        if (error != nullptr) {
            *error = std::move(failure);
        }
        return false;
    };
    if (bridge_ == nullptr) {
        return fail({display_name(), "Spotify is not connected", "bridge_ is null"});
    }
    if (is_cancelled(cancel)) {
        return false;
    }
    const int offset = offset_from_token(page_token);
    BridgeError reason;
    const CPtr<SpSearchResult, sp_search_result_free> result(
        query.library_mode ? sp_search_library(bridge_, query.text.c_str(), kLibraryLimit,
                                               reason.data(), reason.size())
                           : sp_search(bridge_, query.text.c_str(), "track", kSearchPageSize,
                                       offset, reason.data(), reason.size()));
    // Asked again because the flag may have been set during the call, and ahead of the null check
    // so that a cancelled search leaves error untouched.
    if (is_cancelled(cancel)) {
        return false;
    }
    if (!result) {
        return fail({display_name(), reason.text_or("Search failed"), reason.text(), true});
    }

    const int count = sp_search_result_count(result.get());
    if (page == nullptr) {
        return true;
    }
    // A negative count would turn into a huge size here and make reserve throw.
    page->items.reserve(std::max(count, 0));
    for (int row = 0; row < count; ++row) {
        page->items.push_back(make_spotify_row(read_hit(result.get(), row)));
    }
    // A full page is taken to mean that more may follow, so a total that fits exactly costs one
    // more, empty fetch. Offset 40 and 20 rows give the token 60, added in 64 bits so that the sum
    // cannot overflow.
    page->has_more = !query.library_mode && count >= kSearchPageSize;
    if (page->has_more) {
        page->next_page_token = std::to_string(std::int64_t{offset} + count);
    }
    return true;
}

}  // namespace tindral::plugin::castway
