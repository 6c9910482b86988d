#pragma once

#include <string>

#include "castway/browse/browse_provider.hpp"
#include "castway/spotify/spotify_playback_backend.hpp"

namespace tindral::plugin::castway {

/// The user's Spotify library: the liked songs, page by page, and each playlist whole. A fetch is
/// never cut short.
class SpotifyBrowseProvider final : public IBrowseProvider {
public:
    /// The backend must not shut down while a fetch is running.
    explicit SpotifyBrowseProvider(const SpotifyPlaybackBackend& backend) : backend_(backend) {}

    SearchProviderKind kind() const override { return SearchProviderKind::Spotify; }
    const char* display_name() const override { return search_provider_display_name(kind()); }
    bool supports_browse() const override { return backend_.is_connected(); }
    /// The backend's, asked anew each time; null once it has shut down.
    SpBridge* bridge() const { return backend_.bridge(); }
    bool get_root(const CancelFlag* cancel, BrowsePage* page, BrowseError* error) const override;
    bool get_children(const std::string& node_id, const std::string& page_token,
                      const CancelFlag* cancel, BrowsePage* page,
                      BrowseError* error) const override;

private:
    const SpotifyPlaybackBackend& backend_;
};

}  // namespace tindral::plugin::castway
