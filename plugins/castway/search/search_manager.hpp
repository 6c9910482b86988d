#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "castway/search/provider_list.hpp"
#include "castway/search/search_provider.hpp"
#include "castway/workers/worker_log.hpp"
#include "castway/workers/worker_table.hpp"

namespace tindral::plugin::castway {

/// Runs each search on a thread of its own. Every operation belongs to the frame thread;
/// destruction cancels the searches that are running and waits for them.
class SearchManager {
public:
    explicit SearchManager(WorkerLogCallback log) : log_(std::move(log)) {}

    void register_provider(std::unique_ptr<ISearchProvider> provider) {
        providers_.add(std::move(provider));
    }
    const ISearchProvider* find_provider(SearchProviderKind kind) const {
        return providers_.find(kind);
    }

    /// Ends in exactly one completion, also when it is cancelled or the kind has no provider.
    void search(SearchProviderKind kind, const SearchQuery& query, const std::string& page_token,
                std::uint64_t session_id, std::uint64_t generation);

    void cancel(std::uint64_t session_id, std::uint64_t generation) {
        workers_.cancel({session_id, generation});
    }
    void cancel_all() { workers_.cancel_all(); }

    /// Replaces the content of `out`.
    void drain_completions(std::vector<SearchCompletion>& out) { workers_.drain_completions(out); }

private:
    WorkerLog log_;
    ProviderList<ISearchProvider> providers_;
    WorkerTable<WorkerKey, SearchCompletion> workers_;
};

}  // namespace tindral::plugin::castway
