// The panel's four lists, each written whole from its model.
#include "castway/search/selection.hpp"
#include "castway/ui/panel_texts.hpp"
#include "castway/ui/stream_panel_controller.hpp"

namespace tindral::plugin::castway {
namespace {

/// A view of a model's item.
struct Row {
    // These four refer to strings inside the item, so a Row may not outlive the model's list or a
    // change to it.
    const std::string& id;
    const std::string& title;
    const std::string& subtitle;
    const std::string& artwork_url;
    // Owned and not referred to, since the browse and queue badges are worked out on the spot and
    // have no string in the model to point at.
    std::string badge;
    bool enabled = true;
};

Row to_row(const BrowseItem& item) {
    return {item.id, item.title, item.subtitle, item.artwork_url,
            item.is_container ? "OPEN" : row_badge(item.is_live, item.duration_ms)};
}

// The address, where there is one, serves as the row's id; a result without one falls back to its
// own id. Unlike the other two kinds, a search row can be disabled.
Row to_row(const SearchResultItem& item) {
    return {item.url.empty() ? item.id : item.url,
            item.title,
            item.subtitle,
            item.thumbnail_url,
            item.badge,
            item.playable};
}

Row to_row(const QueueItem& item) {
    return {item.uri, item.title, item.subtitle, item.artwork_url,
            row_badge(item.is_live, item.duration_ms)};
}

// The pointer is into the caller's string and lasts no longer than that string does.
const char* null_if_empty(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

template <class Items>
void write_list(const sdk::Host& host, RowImages& images, TindralNode list, const Items& items,
                int selection) {
    std::vector<Row> rows;
    rows.reserve(items.size());
    for (const auto& item : items) {
        rows.push_back(to_row(item));
    }
    // The records hold bare pointers, some of them into the badges that rows owns. All rows are
    // therefore built before the first pointer is taken: a vector that grew in between could move
    // its strings and leave earlier records dangling.
    std::vector<TindralListItem> records;
    records.reserve(rows.size());
    for (const Row& row : rows) {
        records.push_back({.id = row.id.c_str(),
                           .label = row.title.c_str(),
                           .detail = null_if_empty(row.subtitle),
                           .badge = null_if_empty(row.badge),
                           .image = images.get_or_upload_image(row.artwork_url),
                           .enabled = row.enabled});
    }
    host.ui_set_list_items(list, records.data(), static_cast<int>(records.size()));
    // Set after the items, so that the index counts in the new list.
    host.ui_set_list_selection(list, selection);
}

}  // namespace

void StreamPanelController::rebuild_sidebar_list() {
    write_list(host_, images_, nodes_.sidebar_list, browse_state_.root_items(), sidebar_row());
    host_.ui_set_text(nodes_.sidebar_hint_label,
                      sidebar_header(browse_state_, effective_sidebar_open()));
}

void StreamPanelController::rebuild_browse_list() {
    write_list(host_, images_, nodes_.browse_list, browse_state_.items(),
               browse_state_.selection());
    host_.ui_set_text(nodes_.browse_title_label, browse_header(browse_state_));
}

void StreamPanelController::rebuild_search_list() {
    write_list(host_, images_, nodes_.search_list, search_.results(), search_.selected_index());
    host_.ui_set_text(nodes_.search_status_label, search_header(search_));
}

void StreamPanelController::rebuild_queue_list() {
    const MediaQueue& queue = services_.queue;
    // The queue can have shrunk since the selection was made, so the corrected index is stored as
    // well as shown.
    queue_selection_ = clamp_selection(queue_selection_, queue.upcoming());
    write_list(host_, images_, nodes_.queue_list, queue.upcoming(), queue_selection_);
    host_.ui_set_text(nodes_.queue_status_label, queue_header(queue));
    // Noting the revision just written is what lets sync_ui skip the lists until the queue is
    // edited again.
    listed_queue_revision_ = services_.queue_revision;
}

}  // namespace tindral::plugin::castway
