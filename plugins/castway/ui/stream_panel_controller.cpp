/*
 * Runs a panel from its construction to its closing. The constructor builds the widget tree, and
 * binding connects the panel's keys, focus and context to the host. From then on `tick` drives the
 * frame: it follows the playback session and the panel's width, then writes the widgets. Callbacks
 * between frames mostly change a model and ask for a refresh, which the next tick serves.
 */
#include "castway/ui/stream_panel_controller.hpp"

#include "sdk/callback.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr int kMinWidthForSidebar = 620;

}  // namespace

StreamPanelController::StreamPanelController(PlayerServices& services, int panel,
                                             StreamSession& session, SearchSession& search)
    : services_(services), panel_(panel), session_(session), search_(search) {
    build_tree();
}

void StreamPanelController::bind_callbacks(std::function<void()> on_focus_gained) {
    using Self = StreamPanelController;
    // Stored before the focus handler is set, since `on_focus` calls it without a check; it must
    // not be empty.
    on_focus_gained_ = std::move(on_focus_gained);
    host_.ui_set_panel_key_handler(panel_, sdk::method<&Self::on_key>, this);
    host_.ui_set_panel_focus_handler(panel_, sdk::method<&Self::on_focus>, this);
    host_.ui_set_panel_context_handler(panel_, sdk::method<&Self::on_context_changed>, this);
}

void StreamPanelController::unbind_callbacks() {
    host_.ui_set_panel_key_handler(panel_, nullptr, nullptr);
    host_.ui_set_panel_focus_handler(panel_, nullptr, nullptr);
    host_.ui_set_panel_context_handler(panel_, nullptr, nullptr);
}

void StreamPanelController::restore_ui_state(bool sidebar_open, const std::string& provider_name) {
    sidebar_open_ = sidebar_open;
    if (const auto kind = search_provider_from_display_name(provider_name)) {
        // Comes before the load, so that the restored provider's items are fetched and not those
        // of the one set before.
        browse_state_.set_provider(*kind);
    }
    if (sidebar_open) {
        browse_state_.load_root();
    }
    request_refresh();
}

void StreamPanelController::tick() {
    if (closed_) {
        return;
    }
    // Where the host has no such function, the panel counts as open. `closed_` makes this branch
    // run once; later ticks return at the top.
    if (host_.has(&TindralHostApi::ui_panel_is_open) && host_.ui_panel_is_open(panel_) == 0) {
        closed_ = true;
        playback_.stop_all();
        force_release_gl();
        return;
    }
    playback_.follow_session();
    follow_panel_width();
    // The writing comes last, so that a refresh asked for by a change of width is served in the
    // same frame.
    sync_ui();
}

void StreamPanelController::force_release_gl() {
    images_.release_image_cache();
    hero_.release();
}

void StreamPanelController::on_browse_complete(const BrowseCompletion& completion) {
    if (completion.failed) {
        browse_state_.on_error(completion.error, completion.generation);
    } else {
        browse_state_.on_complete(completion.page, completion.generation);
    }
    request_refresh();
}

void StreamPanelController::on_spotify_connected() {
    // A fetch from before the login has failed, or is about to.
    if (browse_state_.provider() == SearchProviderKind::Spotify &&
        (browse_state_.has_error() || browse_state_.loading())) {
        browse_state_.load_root();
    }
    request_refresh();
}

PanelView StreamPanelController::current_view() const {
    switch (body_mode_) {
        case PanelMode::Search: return PanelView::Search;
        case PanelMode::Queue: return PanelView::Queue;
        default: return browse_state_.in_children() ? PanelView::Browse : PanelView::Hero;
    }
}

bool StreamPanelController::provider_visible(SearchProviderKind kind) const {
    return kind != SearchProviderKind::Spotify || services_.spotify != nullptr;
}

bool StreamPanelController::node_has_focus(TindralNode node) const {
    // Node 0 stands for no node, so the host is not asked about it.
    return node != 0 && host_.ui_node_has_focus(panel_, node) != 0;
}

void StreamPanelController::follow_panel_width() {
    int width = 0;  // until the panel has been laid out
    int height = 0;
    host_.panel_get_size(panel_, &width, &height);
    // A width of 0 is not narrow, so the sidebar does not collapse before the first layout; 619
    // collapses it and 620 does not.
    const bool narrow = width > 0 && width < kMinWidthForSidebar;
    // Going on only when the limit is crossed keeps the lists from being rebuilt every frame.
    if (narrow == sidebar_collapsed_) {
        return;
    }
    sidebar_collapsed_ = narrow;
    // Asked after `sidebar_collapsed_` is updated, which `effective_sidebar_open` reads. Focus in
    // the vanishing list is to move to the body.
    if (!effective_sidebar_open() && node_has_focus(nodes_.sidebar_list)) {
        focus_body_pending_ = true;
    }
    request_refresh();
}

void StreamPanelController::on_focus(int /*panel*/, bool focused) {
    // Losing the focus refreshes too, but only gaining it is reported.
    if (focused) {
        on_focus_gained_();
    }
    request_refresh();
}

void StreamPanelController::on_context_changed() {
    hero_.invalidate_render_surface();
    request_refresh();
}

void StreamPanelController::on_hero_render(const TindralUiRenderContext* context) {
    if (context != nullptr) {
        hero_.render_hero(session_, playback_.current_audio_presentation(),
                          {context->surface_width, context->surface_height});
    }
}

void StreamPanelController::on_spotify_connect() {
    if (!services_.spotify) {
        return;
    }
    std::string url;
    std::string error;
    if (services_.spotify->start_oauth(&url, &error)) {
        host_.open_url(url);
    } else {
        host_.log_error("Spotify OAuth failed to start: " + error);
    }
}

}  // namespace tindral::plugin::castway
