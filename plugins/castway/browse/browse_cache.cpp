/*
 * Keeps fetched lists in two maps: root lists by provider, and child lists by a text key that
 * joins provider and node. Each page is stamped from the injected clock when stored, and is_stale
 * compares that stamp with the reader's limit, so an old page stays readable until it is replaced
 * or cleared.
 */
#include "castway/browse/browse_cache.hpp"

namespace tindral::plugin::castway {
namespace {

// The number holds no colon, so the first colon ends the provider part: value 1 and node "a:b"
// give "1:a:b".
std::string make_children_key(SearchProviderKind kind, const std::string& node_id) {
    return std::to_string(static_cast<int>(kind)) + ":" + node_id;
}

template <class Pages>
const CachedBrowsePage* find_page(const Pages& pages, const typename Pages::key_type& key) {
    const auto found = pages.find(key);
    return found != pages.end() ? &found->second : nullptr;
}

}  // namespace

void BrowseCache::set_root(SearchProviderKind kind, std::vector<BrowseItem> items) {
    root_pages_[kind] = {std::move(items), "", now_()};
}

void BrowseCache::set_children(SearchProviderKind kind, const std::string& node_id,
                               std::string title, std::vector<BrowseItem> items) {
    children_pages_[make_children_key(kind, node_id)] = {std::move(items), std::move(title),
                                                         now_()};
}

const CachedBrowsePage* BrowseCache::get_root(SearchProviderKind kind) const {
    return find_page(root_pages_, kind);
}

const CachedBrowsePage* BrowseCache::get_children(SearchProviderKind kind,
                                                  const std::string& node_id) const {
    return find_page(children_pages_, make_children_key(kind, node_id));
}

bool BrowseCache::is_stale(const CachedBrowsePage* page,
                           std::chrono::duration<double> max_age) const {
    // An age of exactly max_age still counts as fresh.
    return page == nullptr || now_() - page->fetched_at > max_age;
}

void BrowseCache::clear_provider(SearchProviderKind kind) {
    root_pages_.erase(kind);
    // The colon stays in the prefix, so "1:" does not also match keys that begin with "12:".
    const std::string prefix = make_children_key(kind, "");
    std::erase_if(children_pages_,
                  [&](const auto& page) { return page.first.starts_with(prefix); });
}

void BrowseCache::clear_all() {
    root_pages_.clear();
    children_pages_.clear();
}

}  // namespace tindral::plugin::castway
