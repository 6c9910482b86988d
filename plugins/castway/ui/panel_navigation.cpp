// What choosing a provider, a row or a filter does.
#include "castway/search/selection.hpp"
#include "castway/ui/stream_panel_controller.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {

// ---- The sidebar -------------------------------------------------------------------------------

void StreamPanelController::set_browse_provider(SearchProviderKind kind) {
    // Choosing the provider already shown keeps its rows, the open playlist and the body mode, and
    // merely moves the focus. With no rows it counts as a fresh choice and loads again.
    if (kind != browse_state_.provider() || browse_state_.items().empty()) {
        browse_state_.set_provider(kind);
        browse_state_.load_root();
        body_mode_ = PanelMode::Default;
        queue_selection_ = 0;
        sidebar_selection_ = 0;
        // Comes after set_provider, because it also saves the name of the provider current at that
        // moment.
        set_sidebar_open(true);
    }
    focus_sidebar();
}

void StreamPanelController::cycle_browse_provider() {
    SearchProviderKind kind = browse_state_.provider();
    // Steps at least once and goes on past hidden providers. It ends only on a visible one, so at
    // least one in the order must be visible.
    do {
        kind = next_in_provider_order(kind);
    } while (!provider_visible(kind));
    set_browse_provider(kind);
}

void StreamPanelController::set_sidebar_open(bool open) {
    sidebar_open_ = open;
    services_.config.persist_ui_state(open, search_provider_display_name(browse_state_.provider()));
    // An empty list is loaded on opening, unless a load is already under way, such as the one
    // set_browse_provider has just begun.
    if (open && browse_state_.items().empty() && !browse_state_.loading()) {
        browse_state_.load_root();
    }
    // Closing sends the focus to the body at the next sync; opening withdraws such a request, or
    // it would take the focus back from the sidebar.
    focus_body_pending_ = !open;
    if (open) {
        focus_sidebar();
    }
    request_refresh();
}

void StreamPanelController::focus_sidebar() {
    if (effective_sidebar_open()) {
        host_.ui_set_focus(panel_, nodes_.sidebar_list);
    }
}

void StreamPanelController::on_sidebar_select(int index) {
    // While a playlist is open, the selection in browse_state_ counts that playlist's rows, so the
    // sidebar keeps its own. At the root both lists show the same rows and share one selection.
    if (browse_state_.in_children()) {
        sidebar_selection_ = index;
    } else {
        browse_state_.set_selection(index);
    }
}

int StreamPanelController::sidebar_row() const {
    return clamp_selection(
        browse_state_.in_children() ? sidebar_selection_ : browse_state_.selection(),
        browse_state_.root_items());
}

void StreamPanelController::open_sidebar_playlist() {
    const BrowseItem* row = selected_row(sidebar_row(), browse_state_.root_items());
    if (row == nullptr) {
        return;
    }
    if (row->is_container) {
        // Saved before the playlist loads. With row 3 chosen at the root, sidebar_selection_
        // becomes 3, and sidebar_row() still gives 3 once in_children() holds and
        // browse_state_.selection() counts other rows.
        sidebar_selection_ = sidebar_row();
        body_mode_ = PanelMode::Default;
        focus_body_pending_ = true;
    }
    activate_browse_row(*row);
}

// ---- The open playlist -------------------------------------------------------------------------

void StreamPanelController::leave_playlist() {
    browse_state_.go_back();
    focus_sidebar();
    request_refresh();
}

void StreamPanelController::activate_browse_selection() {
    if (const BrowseItem* row = selected_row(browse_state_.selection(), browse_state_.items())) {
        activate_browse_row(*row);
    }
}

void StreamPanelController::activate_browse_row(const BrowseItem& row) {
    if (row.is_container) {
        browse_state_.load_children(row.id);
        request_refresh();
    } else {
        playback_.play_now(queue_item_from_browse_item(row));
    }
}

void StreamPanelController::queue_selected_browse_item() {
    const BrowseItem* row = selected_row(browse_state_.selection(), browse_state_.items());
    if (row != nullptr && !row->is_container) {
        playback_.enqueue(queue_item_from_browse_item(*row));
    }
}

// Containers are passed over, as they have nothing to play themselves; the rest join the queue in
// list order.
void StreamPanelController::queue_browse_children() {
    for (const BrowseItem& row : browse_state_.items()) {
        if (!row.is_container) {
            playback_.enqueue(queue_item_from_browse_item(row));
        }
    }
}

// ---- The search --------------------------------------------------------------------------------

void StreamPanelController::enter_search_mode() {
    // Typing, toggling and choosing a provider all come through here, often with the search
    // already open. The test keeps mode_before_search_ from being overwritten with Search, so a
    // search begun from the queue still closes back to the queue.
    if (body_mode_ != PanelMode::Search) {
        mode_before_search_ = std::exchange(body_mode_, PanelMode::Search);
    }
    search_.open();
    request_refresh();
}

void StreamPanelController::open_search_mode() {
    enter_search_mode();
    // Asked for here and not in enter_search_mode, so that using a toggle or the dropdown does not
    // pull the focus into the text field.
    focus_search_pending_ = true;
}

void StreamPanelController::close_search_mode() {
    if (body_mode_ == PanelMode::Search) {
        body_mode_ = mode_before_search_;
        search_.close();
        focus_body_pending_ = true;
        request_refresh();
    }
}

void StreamPanelController::on_search_text_changed(const char* text) {
    enter_search_mode();
    search_.set_query_text(sdk::or_empty(text));
}

void StreamPanelController::on_search_provider_selected(int index) {
    // The index counts in the options that sync_search_header last wrote, which leave out hidden
    // providers; it is no index into kProviderOrder.
    if (index >= 0 && index < std::ssize(search_provider_options_)) {
        enter_search_mode();
        search_.set_provider(search_provider_options_[index]);
    }
}

void StreamPanelController::on_live_toggle_changed(bool checked) {
    // The model can only be flipped, so a report of the value it already holds must be ignored, or
    // it would turn the filter the wrong way.
    if (checked != search_.live_only()) {
        enter_search_mode();
        search_.toggle_live_only();
    }
}

void StreamPanelController::on_library_toggle_changed(bool checked) {
    if (checked != search_.library_mode()) {
        enter_search_mode();
        search_.toggle_library_mode();
    }
}

void StreamPanelController::handle_search_submit_or_activate() {
    // One key serves both purposes. A new or failed query is submitted, but with the focus in the
    // result list the key means the selected row, even if the query has changed since.
    const bool needs_search = search_.state() == SearchState::Idle ||
                              search_.state() == SearchState::Error ||
                              search_.query_changed_since_submit();
    if (needs_search && !node_has_focus(nodes_.search_list)) {
        search_.submit_search();
        request_refresh();
    } else {
        activate_search_selection();
    }
}

void StreamPanelController::activate_search_selection() {
    // An empty answer means that nothing can be played, and the search stays open. Otherwise the
    // item is handed to playback before the search closes, while the selection still stands.
    if (!search_.activate_selected().empty()) {
        playback_.play_now(MediaQueue::from_search_result(*search_.selected_item()));
        close_search_mode();
    }
}

void StreamPanelController::queue_selected_search_item() {
    if (const SearchResultItem* row = search_.selected_item(); row != nullptr && row->playable) {
        playback_.enqueue(MediaQueue::from_search_result(*row));
    }
}

// ---- The queue ---------------------------------------------------------------------------------

void StreamPanelController::toggle_queue_view() {
    // Leads to the queue from any other mode, the search included, but back to the default view
    // and not to the mode before.
    body_mode_ = body_mode_ == PanelMode::Queue ? PanelMode::Default : PanelMode::Queue;
    focus_body_pending_ = true;
    request_refresh();
}

void StreamPanelController::activate_queue_selection() {
    // Without upcoming items there is no valid index to pass on. The exchange below uses the old
    // selection for this start and leaves the first row selected for the list that follows.
    if (!services_.queue.upcoming().empty()) {
        playback_.play_upcoming(
            clamp_selection(std::exchange(queue_selection_, 0), services_.queue.upcoming()));
    }
}

void StreamPanelController::remove_selected_queue_item() {
    // queue_selection_ itself stays as it is; the removal raises the queue revision, and
    // rebuild_queue_list then fits the selection to the shorter list.
    playback_.remove_upcoming(clamp_selection(queue_selection_, services_.queue.upcoming()));
}

}  // namespace tindral::plugin::castway
