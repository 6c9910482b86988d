#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "castway/browse/browse_cache.hpp"
#include "castway/browse/browse_manager.hpp"

namespace tindral::plugin::castway {

/// The order in which the services are offered to the user.
inline constexpr std::array kProviderOrder{SearchProviderKind::Spotify, SearchProviderKind::YouTube,
                                           SearchProviderKind::SoundCloud,
                                           SearchProviderKind::Twitch};

/// The one behind `kind` in `kProviderOrder`, and the first behind the last.
SearchProviderKind next_in_provider_order(SearchProviderKind kind);

/// Where one panel is in a library: at a provider's root list, or among the children of one node.
/// Going back always leads to the root list. Frame thread only.
///
/// Only the answer to the latest fetch is applied, and none from before a change of provider. A
/// further page is added below the node that it continues, or dropped once the user has left it.
class BrowseState {
public:
    BrowseState(BrowseManager& manager, BrowseCache& cache, std::uint64_t session_id)
        : manager_(manager), cache_(cache), session_id_(session_id) {}

    std::uint64_t session_id() const { return session_id_; }
    SearchProviderKind provider() const { return provider_; }
    bool in_children() const { return in_children_; }
    /// The rows that are shown.
    const std::vector<BrowseItem>& items() const { return items_; }
    /// The root list, wherever the user is.
    const std::vector<BrowseItem>& root_items() const {
        return in_children_ ? parent_items_ : items_;
    }
    const std::string& node_title() const { return node_title_; }
    int selection() const { return selection_; }
    bool loading() const { return loading_; }
    bool has_more() const { return !next_page_token_.empty(); }
    bool has_error() const { return has_error_; }
    const BrowseError& error() const { return error_; }

    /// Leaves an empty root list, for `load_root` to fill.
    void set_provider(SearchProviderKind kind);
    /// A kind that is not in `kProviderOrder` stays.
    void cycle_provider();

    void set_root_items(std::vector<BrowseItem> items);
    void set_children(std::string node_id, std::string title, std::vector<BrowseItem> items);

    // These show a fresh list from the cache at once; otherwise the old one stays while they fetch.
    void load_root();
    void load_children(const std::string& node_id);
    /// Fetches the next page of the open node.
    void load_more();

    void on_complete(const BrowsePage& page, std::uint64_t generation);
    void on_error(const BrowseError& error, std::uint64_t generation);

    void go_back();

    /// The index is held to the rows.
    void set_selection(int index);
    void move_selection_up() { set_selection(selection_ - 1); }
    void move_selection_down() { set_selection(selection_ + 1); }

private:
    void show(std::vector<BrowseItem> items);
    /// Returns the fetch's generation.
    std::uint64_t begin_fetch(bool appending);

    BrowseManager& manager_;
    BrowseCache& cache_;
    std::uint64_t session_id_;
    std::uint64_t generation_ = 0;
    SearchProviderKind provider_ = SearchProviderKind::Spotify;
    bool in_children_ = false;
    std::vector<BrowseItem> items_;
    std::vector<BrowseItem> parent_items_;
    std::string node_id_;
    std::string node_title_;
    std::string next_page_token_;
    int selection_ = 0;
    bool loading_ = false;
    bool appending_ = false;  ///< the latest fetch was for a further page
    bool has_error_ = false;
    BrowseError error_;
};

}  // namespace tindral::plugin::castway
