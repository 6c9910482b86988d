#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "castway/browse/browse_models.hpp"

namespace tindral::plugin::castway {

struct CachedBrowsePage {
    std::vector<BrowseItem> items;
    std::string title;
    std::chrono::steady_clock::time_point fetched_at;
};

/// The lists that have been fetched, for all panels. Nothing expires by itself: the reader asks
/// `is_stale`. Frame thread only.
class BrowseCache {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit BrowseCache(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

    void set_root(SearchProviderKind kind, std::vector<BrowseItem> items);
    void set_children(SearchProviderKind kind, const std::string& node_id, std::string title,
                      std::vector<BrowseItem> items);

    // Null when there is none. A page keeps its address until it is cleared.
    const CachedBrowsePage* get_root(SearchProviderKind kind) const;
    const CachedBrowsePage* get_children(SearchProviderKind kind, const std::string& node_id) const;

    /// Null is stale.
    bool is_stale(const CachedBrowsePage* page, std::chrono::duration<double> max_age) const;

    void clear_provider(SearchProviderKind kind);
    void clear_all();

private:
    Clock now_;
    std::unordered_map<SearchProviderKind, CachedBrowsePage> root_pages_;
    std::unordered_map<std::string, CachedBrowsePage> children_pages_;
};

}  // namespace tindral::plugin::castway
