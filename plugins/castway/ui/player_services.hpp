#pragma once

#include <cstdint>
#include <memory>

#include "castway/artwork/artwork_loader.hpp"
#include "castway/browse/browse_cache.hpp"
#include "castway/browse/browse_manager.hpp"
#include "castway/config/config_store.hpp"
#include "castway/playback/media_queue.hpp"
#include "castway/search/search_manager.hpp"
#include "castway/spotify/spotify_playback_backend.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

/// What all panels share. The plugin object owns it, and it outlives them.
struct PlayerServices {
    static constexpr int kNoPanel = -1;

    sdk::Host host;
    ConfigStore config;

    /// May be null. It stands before the managers so that it goes after their workers, which use
    /// its bridge.
    std::unique_ptr<SpotifyPlaybackBackend> spotify{};
    SearchManager search_manager;
    BrowseManager browse_manager;
    ArtworkLoader artwork_loader;

    ArtworkCache artwork_cache{};
    BrowseCache browse_cache{};
    MediaQueue queue{};

    /// The panel that last started an item. Only it speaks for the Spotify backend.
    int playback_owner_panel = kNoPanel;
    /// Whoever changes the queue raises it, so that every panel lists the queue again.
    std::uint64_t queue_revision = 0;
};

}  // namespace tindral::plugin::castway
