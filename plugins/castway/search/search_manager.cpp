/*
 * Starts each search as a job in the worker table and wraps what the provider returns in a
 * completion. That completion carries the session and generation of the request, by which the
 * receiver can tell a current answer from a stale one.
 */
#include "castway/search/search_manager.hpp"

#include <cinttypes>

#include "sdk/text.hpp"

namespace tindral::plugin::castway {

void SearchManager::search(SearchProviderKind kind, const SearchQuery& query,
                           const std::string& page_token, std::uint64_t session_id,
                           std::uint64_t generation) {
    const std::string name = search_provider_display_name(kind);
    // Copies the ids, so it stays usable inside the job after search() has returned.
    const auto failure = [=](SearchError error) {
        return SearchCompletion{generation, session_id, true, {}, std::move(error)};
    };
    // The provider is looked up here, on the frame thread, because the list is not for workers.
    // The query and the token are captured as copies.
    const auto job = [=, provider = find_provider(kind)](const CancelFlag& cancel) {
        // A missing provider is reported from the job too, so the caller gets it as a completion
        // like any other failure.
        if (provider == nullptr) {
            return failure({name, "No search provider configured for " + name,
                            "No provider registered for this kind"});
        }
        SearchPage page;
        SearchError error;
        return provider->search(query, page_token, &cancel, &page, &error)
                   ? SearchCompletion{generation, session_id, false, std::move(page)}
                   : failure(std::move(error));
    };
    workers_.start({session_id, generation}, job, failure({name, "Search failed"}));
    log_.info(sdk::format("Search started: session=%" PRIu64 " gen=%" PRIu64 " provider=%s",
                          session_id, generation, name.c_str()));
}

}  // namespace tindral::plugin::castway
