#pragma once

#include "castway/config/config_store.hpp"
#include "castway/resolve/yt_dlp_discovery.hpp"
#include "castway/search/search_manager.hpp"
#include "castway/workers/endpoints.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

/// Registers a provider for each web service that the vault holds credentials for, with yt-dlp as
/// YouTube's second choice, and logs what became of each service.
void register_web_search_providers(const sdk::Host& host, SearchManager& manager,
                                   const Endpoints& endpoints, const YtDlpDiscoveryResult& ytdlp,
                                   const Config& config);

}  // namespace tindral::plugin::castway
