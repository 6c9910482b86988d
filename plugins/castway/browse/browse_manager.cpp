/*
 * Turns a request for a library page into a job for the worker table, and the job's outcome into a
 * completion. Both fetches bring their provider call into the one Request shape and hand it to
 * start, which adds the provider, the key and the form a failure takes.
 */
#include "castway/browse/browse_manager.hpp"

#include <cinttypes>

#include "sdk/text.hpp"

namespace tindral::plugin::castway {

void BrowseManager::fetch_root(SearchProviderKind kind, std::uint64_t session_id,
                               std::uint64_t generation) {
    start("root", kind, {session_id, generation}, &IBrowseProvider::get_root);
}

void BrowseManager::fetch_children(SearchProviderKind kind, const std::string& node_id,
                                   const std::string& page_token, std::uint64_t session_id,
                                   std::uint64_t generation) {
    // The ids are captured by copy because the job runs on another thread, where the caller's
    // strings may already be gone.
    start("children", kind, {session_id, generation},
          [=](const IBrowseProvider& provider, auto... rest) {
              return provider.get_children(node_id, page_token, rest...);
          });
}

/// Only Spotify has a library that can be listed, and only once the user has logged in.
BrowseError missing_library(SearchProviderKind kind) {
    const std::string name = search_provider_display_name(kind);
    return {.provider = name,
            .message = kind == SearchProviderKind::Spotify
                           ? "Spotify is not connected. Log in with castway.spotify_login to see "
                             "your library."
                           : name + " has no library to list here. Search it instead (press /).",
            .no_provider = true};
}

void BrowseManager::start(const char* subject, SearchProviderKind kind, WorkerKey key,
                          const Request& request) {
    const auto failure = [key](BrowseError error) {
        return BrowseCompletion{key.session_id, key.generation, true, {}, std::move(error)};
    };
    // The job holds a bare pointer to the provider. workers_ is declared after providers_ and so
    // is destroyed first, while the providers still exist.
    const auto job = [=, provider = find_provider(kind)](const CancelFlag& cancel) {
        if (provider == nullptr) {
            // A missing provider is reported from inside the job, so the caller gets this answer
            // by the same route as a fetched page.
            return failure(missing_library(kind));
        }
        BrowsePage page;
        BrowseError error;
        return request(*provider, &cancel, &page, &error)
                   ? BrowseCompletion{key.session_id, key.generation, false, std::move(page)}
                   : failure(std::move(error));
    };
    // The last argument is a failure made in advance under the same key; its no_provider stays
    // false, unlike that of missing_library.
    workers_.start(key, job, failure({search_provider_display_name(kind), "Browsing failed"}));
    log_.info(sdk::format("Browse %s started: session=%" PRIu64 " gen=%" PRIu64, subject,
                          key.session_id, key.generation));
}

}  // namespace tindral::plugin::castway
