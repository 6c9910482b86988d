/*
 * Tracks one panel's place in a library and decides whether a list comes from the cache or from a
 * fetch. A fetch takes a new generation from begin_fetch, and on_complete and on_error ignore
 * answers that carry another one. Whole lists go through show, which also resets the selection,
 * the page token and the loading and error flags.
 */
#include "castway/browse/browse_state.hpp"

#include <algorithm>
#include <utility>

#include "castway/search/selection.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr std::chrono::seconds kMaxCacheAge{300};

}  // namespace

SearchProviderKind next_in_provider_order(SearchProviderKind kind) {
    // Twitch is at position 3 of 4, so (3 + 1) % 4 leads back to Spotify. A kind that is not
    // listed gets position 4 and would yield entry 1, which is why cycle_provider checks for it
    // first.
    const std::size_t position = std::ranges::find(kProviderOrder, kind) - kProviderOrder.begin();
    return kProviderOrder.at((position + 1) % kProviderOrder.size());
}

void BrowseState::set_provider(SearchProviderKind kind) {
    if (kind != provider_) {
        provider_ = kind;
        // Makes the answer to any fetch for the previous provider out of date, since no new fetch
        // starts here.
        ++generation_;
        set_root_items({});
    }
}

void BrowseState::cycle_provider() {
    if (std::ranges::count(kProviderOrder, provider_) != 0) {
        set_provider(next_in_provider_order(provider_));
    }
}

void BrowseState::set_root_items(std::vector<BrowseItem> items) {
    in_children_ = false;
    parent_items_.clear();
    node_id_.clear();
    node_title_.clear();
    show(std::move(items));
}

void BrowseState::set_children(std::string node_id, std::string title,
                               std::vector<BrowseItem> items) {
    // Only the step down from the root saves the rows. Opening a node from within another keeps
    // the saved root list, so go_back skips the levels between.
    if (!std::exchange(in_children_, true)) {
        parent_items_ = std::move(items_);
    }
    node_id_ = std::move(node_id);
    node_title_ = std::move(title);
    show(std::move(items));
}

void BrowseState::load_root() {
    const CachedBrowsePage* page = cache_.get_root(provider_);
    if (cache_.is_stale(page, kMaxCacheAge)) {
        manager_.fetch_root(provider_, session_id_, begin_fetch(false));
    } else {
        set_root_items(page->items);
    }
}

void BrowseState::load_children(const std::string& node_id) {
    const CachedBrowsePage* page = cache_.get_children(provider_, node_id);
    if (cache_.is_stale(page, kMaxCacheAge)) {
        manager_.fetch_children(provider_, node_id, "", session_id_, begin_fetch(false));
    } else {
        // The arguments are copied before set_children changes anything, so node_id may refer to a
        // row of items_.
        set_children(node_id, page->title, page->items);
    }
}

void BrowseState::load_more() {
    if (has_more() && !loading_) {
        manager_.fetch_children(provider_, node_id_, next_page_token_, session_id_,
                                begin_fetch(true));
    }
}

void BrowseState::on_complete(const BrowsePage& page, std::uint64_t generation) {
    if (generation != generation_) {
        return;
    }
    loading_ = false;
    if (page.node_id.empty()) {
        cache_.set_root(provider_, page.items);
        set_root_items(page.items);
        return;
    }
    if (!appending_) {
        set_children(page.node_id, page.title, page.items);
    } else if (page.node_id == node_id_) {
        // Appending bypasses show, so the selection stays where the user has put it.
        items_.insert(items_.end(), page.items.begin(), page.items.end());
    } else {
        return;  // The user has left the rows that this page continues.
    }
    // This must follow set_children, because show clears the token. The cache then gets all rows
    // gathered so far, not just this page.
    next_page_token_ = page.next_page_token;
    cache_.set_children(provider_, page.node_id, page.title, items_);
}

void BrowseState::on_error(const BrowseError& error, std::uint64_t generation) {
    if (generation == generation_) {
        loading_ = false;
        has_error_ = true;
        error_ = error;
    }
}

void BrowseState::go_back() {
    if (in_children_) {
        const bool fetch_is_outstanding = loading_;
        // The list is moved into the parameter before set_root_items clears parent_items_. show
        // turns loading_ off, but the generation is unchanged and a running fetch can still
        // answer, so the flag is put back.
        set_root_items(std::move(parent_items_));
        loading_ = fetch_is_outstanding;
    }
}

void BrowseState::set_selection(int index) {
    selection_ = clamp_selection(index, items_);
}

void BrowseState::show(std::vector<BrowseItem> items) {
    items_ = std::move(items);
    next_page_token_.clear();
    selection_ = 0;
    loading_ = false;
    has_error_ = false;
}

std::uint64_t BrowseState::begin_fetch(bool appending) {
    appending_ = appending;
    loading_ = true;
    has_error_ = false;
    return ++generation_;
}

}  // namespace tindral::plugin::castway
