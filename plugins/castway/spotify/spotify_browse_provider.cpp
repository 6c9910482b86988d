/*
 * Lets the user browse Spotify playlists and tracks through the C bridge. The root page lists
 * Liked Songs and then the user's playlists, and an item's id comes back as the node_id whose
 * tracks are wanted. The fetch functions return a page or an error as one value, and deliver
 * writes it to the caller's targets. The bridge is looked up on each call, and a null one is
 * reported as not connected. Only Liked Songs is paged; a playlist comes as one page.
 */
#include "castway/spotify/spotify_browse_provider.hpp"

#include <utility>

#include "castway/search/provider_support.hpp"
#include "castway/spotify/bridge_text.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using Outcome = Expected<BrowsePage, BrowseError>;

constexpr auto kSpotify = SearchProviderKind::Spotify;
// Ties the two levels together: fetch_root gives this id to the Liked Songs row, and
// fetch_children compares against it to choose the bridge call.
constexpr const char* kLikedSongsId = "spotify:collection:liked";
constexpr int kLikedSongsPageSize = 50;
constexpr const char* kNotConnected = "Not connected to Spotify";

// Every failure here carries the Spotify display name, so the functions below supply only the
// message.
Outcome failure(std::string message) {
    return unexpected(BrowseError{search_provider_display_name(kSpotify), std::move(message)});
}

// Replaces null only; an empty name from the bridge is kept.
const char* text_or(const char* text, const char* fallback) {
    return text != nullptr ? text : fallback;
}

BrowseItem read_playlist(const SpPlaylistResult* playlists, int row) {
    BrowseItem item{.provider = kSpotify,
                    .id = sdk::or_empty(sp_playlist_result_uri(playlists, row)),
                    .title = text_or(sp_playlist_result_name(playlists, row), "Untitled"),
                    .artwork_url = sdk::or_empty(sp_playlist_result_art_url(playlists, row)),
                    .is_container = true};
    item.subtitle = sdk::format("%d tracks", sp_playlist_result_track_count(playlists, row));
    return item;
}

BrowseItem read_track(const SpPlaylistTracks* tracks, int row) {
    return {.provider = kSpotify,
            .id = sdk::or_empty(sp_playlist_tracks_uri(tracks, row)),
            .title = sdk::or_empty(sp_playlist_tracks_track_name(tracks, row)),
            .subtitle = sdk::or_empty(sp_playlist_tracks_artist(tracks, row)),
            .artwork_url = sdk::or_empty(sp_playlist_tracks_art_url(tracks, row)),
            .duration_ms = sp_playlist_tracks_duration_ms(tracks, row)};
}

Outcome fetch_root(SpBridge* bridge) {
    if (bridge == nullptr) {
        return failure(kNotConnected);
    }
    BridgeError reason;
    // Owns the bridge's result, so it is freed on each way out. The rows have to be read before
    // the function returns.
    const CPtr<SpPlaylistResult, sp_playlist_result_free> playlists(
        sp_get_user_playlists(bridge, reason.data(), reason.size()));
    if (!playlists) {
        // The buffer starts zeroed, so the fallback text is used when the bridge fails without
        // writing a reason.
        return failure(reason.text_or("Failed to fetch playlists"));
    }
    BrowsePage page;
    // Added before the playlists are counted, so it comes first and is there even for a user who
    // has none.
    page.items.push_back(
        {.provider = kSpotify, .id = kLikedSongsId, .title = "Liked Songs", .is_container = true});
    const int count = sp_playlist_result_count(playlists.get());
    for (int row = 0; row < count; ++row) {
        page.items.push_back(read_playlist(playlists.get(), row));
    }
    return page;
}

// The offset matters only for Liked Songs; the playlist call takes none. A page token that is not
// a number arrives here as 0, the first page.
Outcome fetch_children(SpBridge* bridge, const std::string& node_id, int offset) {
    if (bridge == nullptr) {
        return failure(kNotConnected);
    }
    const bool liked = node_id == kLikedSongsId;
    BridgeError reason;
    // Both calls return the same type, so everything after this point serves either kind of node.
    const CPtr<SpPlaylistTracks, sp_playlist_tracks_free> tracks(
        liked ? sp_get_liked_songs_page(bridge, offset, kLikedSongsPageSize, reason.data(),
                                        reason.size())
              : sp_get_playlist_tracks(bridge, node_id.c_str(), reason.data(), reason.size()));
    if (!tracks) {
        return failure(reason.text_or("Failed to fetch tracks"));
    }
    const int count = sp_playlist_tracks_count(tracks.get());
    const int total = sp_playlist_tracks_total(tracks.get());
    BrowsePage page{.node_id = node_id,
                    .title = text_or(sp_playlist_tracks_name(tracks.get()), "Playlist")};
    for (int row = 0; row < count; ++row) {
        page.items.push_back(read_track(tracks.get(), row));
    }
    // Advances by the rows received, not by the page size, and in 64 bits so that the sum cannot
    // overflow an int. With a total of 120, offset 50 and 50 rows give the token "100"; offset 100
    // and 20 rows reach 120, and there is no further page.
    const std::int64_t next_offset = std::int64_t{offset} + count;
    page.has_more = liked && total > 0 && next_offset < total;
    if (page.has_more) {
        page.next_page_token = std::to_string(next_offset);
    }
    return page;
}

/// Either target may be null, when the caller wants only the other or neither.
bool deliver(Outcome outcome, BrowsePage* page, BrowseError* error) {
    BrowsePage unwanted_page;
    BrowseError unwanted_error;
    return hand_over(std::move(outcome), page != nullptr ? page : &unwanted_page,
                     error != nullptr ? error : &unwanted_error);
}

}  // namespace

bool SpotifyBrowseProvider::get_root(const CancelFlag* /*cancel*/, BrowsePage* page,
                                     BrowseError* error) const {
    return deliver(fetch_root(bridge()), page, error);
}

bool SpotifyBrowseProvider::get_children(const std::string& node_id, const std::string& page_token,
                                         const CancelFlag* /*cancel*/, BrowsePage* page,
                                         BrowseError* error) const {
    // The token is the row number that an earlier page wrote as text; an empty one starts at row
    // 0.
    return deliver(fetch_children(bridge(), node_id, offset_from_token(page_token)), page, error);
}

}  // namespace tindral::plugin::castway
