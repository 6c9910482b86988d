#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "castway/browse/browse_provider.hpp"
#include "castway/search/provider_list.hpp"
#include "castway/workers/worker_log.hpp"
#include "castway/workers/worker_table.hpp"

namespace tindral::plugin::castway {

/// Fetches each page of a library on a thread of its own. Every operation belongs to the frame
/// thread; destruction cancels the fetches that are running and waits for them.
class BrowseManager {
public:
    explicit BrowseManager(WorkerLogCallback log) : log_(std::move(log)) {}

    void register_provider(std::unique_ptr<IBrowseProvider> provider) {
        providers_.add(std::move(provider));
    }
    const IBrowseProvider* find_provider(SearchProviderKind kind) const {
        return providers_.find(kind);
    }

    // Each ends in exactly one completion, also when it is cancelled or the kind has no provider.
    void fetch_root(SearchProviderKind kind, std::uint64_t session_id, std::uint64_t generation);
    void fetch_children(SearchProviderKind kind, const std::string& node_id,
                        const std::string& page_token, std::uint64_t session_id,
                        std::uint64_t generation);

    void cancel(std::uint64_t session_id, std::uint64_t generation) {
        workers_.cancel({session_id, generation});
    }
    void cancel_all() { workers_.cancel_all(); }

    /// Replaces the content of `out`.
    void drain_completions(std::vector<BrowseCompletion>& out) { workers_.drain_completions(out); }

private:
    using Request =
        std::function<bool(const IBrowseProvider&, const CancelFlag*, BrowsePage*, BrowseError*)>;

    void start(const char* subject, SearchProviderKind kind, WorkerKey key, const Request& request);

    WorkerLog log_;
    ProviderList<IBrowseProvider> providers_;
    WorkerTable<WorkerKey, BrowseCompletion> workers_;
};

}  // namespace tindral::plugin::castway
