#pragma once

#include <sonder.h>

#include <string>

#include "castway/search/search_provider.hpp"

namespace tindral::plugin::castway {

/// One row of a search, as the bridge gives it.
struct SpotifyHit {
    std::string kind;
    std::string uri;
    std::string name;
    std::string artist;
    std::string album;
    std::string artwork_url;
    int duration_ms = 0;
};

SearchResultItem make_spotify_row(const SpotifyHit& hit);

/// Finds tracks in Spotify's catalogue, or anything in the user's library.
class SpotifySearchProvider final : public ISearchProvider {
public:
    /// The bridge must outlive every search. With null they all fail.
    explicit SpotifySearchProvider(SpBridge* bridge) : bridge_(bridge) {}

    SearchProviderKind kind() const override { return SearchProviderKind::Spotify; }
    const char* display_name() const override { return search_provider_display_name(kind()); }
    bool search(const SearchQuery& query, const std::string& page_token, const CancelFlag* cancel,
                SearchPage* page, SearchError* error) const override;

private:
    SpBridge* bridge_;
};

}  // namespace tindral::plugin::castway
