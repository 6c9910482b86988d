// The one way from the models into the widgets.
#include <algorithm>
#include <utility>

#include "castway/ui/panel_texts.hpp"
#include "castway/ui/stream_panel_controller.hpp"

namespace tindral::plugin::castway {

void StreamPanelController::sync_ui() {
    // The exchange stands on the left so that it runs in either case. Behind the revision test it
    // could be skipped, and dirty_ would stay set and force a second rebuild. The revision also
    // catches queue edits made by other panels.
    const bool lists_changed =
        std::exchange(dirty_, false) || listed_queue_revision_ != services_.queue_revision;

    // Covers all the widget writes below and is taken back before the focus moves.
    syncing_ = true;
    host_.ui_begin_update(panel_);
    if (lists_changed) {
        rebuild_sidebar_list();
        rebuild_browse_list();
        rebuild_search_list();
        rebuild_queue_list();
        // Waits for all four lists, since each asks images_ for its rows' artwork as it is
        // written; released any earlier, pictures of a list still to come would count as unlisted.
        images_.release_unlisted();
    }
    sync_visibility();
    sync_search_header();
    sync_now_playing();
    host_.ui_end_update(panel_);
    syncing_ = false;

    // Left until the views have been switched, so that the focus goes to a widget of the view now
    // shown.
    serve_focus_requests();
    // A picture that stands still, paused, ended or frozen, costs the host nothing.
    if (hero_.out_of_date(session_, playback_.current_audio_presentation())) {
        host_.ui_request_redraw(panel_);
    }
}

void StreamPanelController::sync_visibility() {
    ui_.show(nodes_.sidebar_column, effective_sidebar_open());
    // Read once, so that the four tests agree and no two views are shown together.
    const PanelView view = current_view();
    ui_.show(nodes_.now_playing_view, view == PanelView::Hero);
    ui_.show(nodes_.browse_view, view == PanelView::Browse);
    ui_.show(nodes_.search_view, view == PanelView::Search);
    ui_.show(nodes_.queue_view, view == PanelView::Queue);
    // The buttons lie in the same order as kProviderOrder; the shared index is what ties a button
    // to its provider.
    for (std::size_t i = 0; i < kProviderOrder.size(); ++i) {
        ui_.show(nodes_.provider_buttons[i], provider_visible(kProviderOrder[i]));
    }
}

void StreamPanelController::sync_search_header() {
    std::vector<SearchProviderKind>& kinds = search_provider_options_;
    // Filled in step with names, so that position i in the dropdown is kinds[i].
    // on_search_provider_selected depends on this when it turns an index back into a provider.
    kinds.clear();
    std::vector<const char*> names;
    for (const SearchProviderKind kind : kProviderOrder) {
        if (provider_visible(kind)) {
            kinds.push_back(kind);
            names.push_back(search_provider_display_name(kind));
        }
    }
    // A provider can be hidden while it is selected, and the first visible one then takes its
    // place. At least one must be visible, as front() needs an element.
    if (!provider_visible(search_.provider())) {
        search_.set_provider(kinds.front());
    }
    host_.ui_set_options(nodes_.search_provider_dropdown, names.data(),
                         static_cast<int>(names.size()));
    host_.ui_set_selected(
        nodes_.search_provider_dropdown,
        static_cast<int>(std::ranges::find(kinds, search_.provider()) - kinds.begin()));

    host_.ui_set_text(nodes_.search_input, search_.query());
    host_.ui_set_checked(nodes_.live_only_toggle, search_.live_only());
    host_.ui_set_checked(nodes_.library_toggle, search_.library_mode());

    const bool needs_login =
        search_.provider() == SearchProviderKind::Spotify && !services_.spotify->is_connected();
    ui_.show(nodes_.spotify_row, needs_login);
    if (needs_login) {
        host_.ui_set_text(nodes_.spotify_status_label,
                          "Spotify is disconnected. Connect to search your library.");
    }
}

void StreamPanelController::sync_now_playing() {
    const AudioPresentation shown = playback_.current_audio_presentation();
    // An item's own subtitle comes first, then the reason for a failure. If both are empty, the
    // label falls back to the stream's source while something is active and to the start hint
    // otherwise.
    const std::string subtitle = shown.subtitle.empty() ? playback_.error_text() : shown.subtitle;
    host_.ui_set_text(nodes_.title_label, shown.title.empty() ? kPanelTitle : shown.title);
    // Something that plays without a subtitle of its own is told by where it comes from.
    const std::string fallback = playback_.is_active() ? source_of(session_.url()) : kStartHint;
    host_.ui_set_text(nodes_.subtitle_label, subtitle.empty() ? fallback : subtitle);
    host_.ui_set_text(nodes_.status_label,
                      status_line(shown.source_name, services_.queue, session_.quality_policy(),
                                  session_.quality_fell_back()));
    host_.ui_set_text(nodes_.hero_label, playback_.status_text());
    sync_progress(shown.is_live);
    host_.ui_set_text(nodes_.volume_label, volume_text(volume_.volume(), volume_.muted()));
    host_.ui_set_value(nodes_.volume_slider, volume_.volume());
}

void StreamPanelController::sync_progress(bool is_live) {
    const double position = playback_.current_progress_seconds();
    const double duration = playback_.current_duration_seconds();
    // A zero duration means that the length is not known, and this test also keeps it out of the
    // division below. 30 of 120 seconds gives 0.25, and a position past the end is held at 1.
    const bool has_length = !is_live && duration > 0;
    host_.ui_set_text(nodes_.time_label, time_text(position, duration, is_live));
    host_.ui_set_value(
        nodes_.progress_slider,
        has_length ? static_cast<float>(std::clamp(position / duration, 0.0, 1.0)) : 0.0F);
    ui_.show(nodes_.progress_slider, has_length);
}

void StreamPanelController::serve_focus_requests() {
    // Each request is served once. If both are pending, the body is focused second and keeps the
    // focus.
    if (std::exchange(focus_search_pending_, false)) {
        host_.ui_set_focus(panel_, nodes_.search_input);
    }
    if (std::exchange(focus_body_pending_, false)) {
        host_.ui_set_focus(panel_, body_focus_node());
    }
}

// Has to match the views in sync_visibility, or the focus would land in a hidden list. The hero
// view has no list, so the play button takes it there.
TindralNode StreamPanelController::body_focus_node() const {
    switch (current_view()) {
        case PanelView::Browse: return nodes_.browse_list;
        case PanelView::Search: return nodes_.search_list;
        case PanelView::Queue: return nodes_.queue_list;
        default: return nodes_.play_pause_button;
    }
}

}  // namespace tindral::plugin::castway
