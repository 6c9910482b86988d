#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "castway/browse/browse_state.hpp"
#include "castway/search/search_session.hpp"
#include "castway/ui/hero_canvas.hpp"
#include "castway/ui/panel_playback.hpp"
#include "castway/ui/panel_volume.hpp"
#include "castway/ui/player_services.hpp"
#include "castway/ui/row_images.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin::castway {

/// What the user has asked the body to show. `Default` is the open playlist or else what is
/// playing.
enum class PanelMode : std::uint8_t { Default, Queue, Search };
enum class PanelView : std::uint8_t { Hero, Browse, Search, Queue };

/// One docked panel. Callbacks and keys change the models, and once a frame `sync_ui` writes the
/// models into the widgets. Frame thread only.
class StreamPanelController {
public:
    /// Builds the widget tree. The services and both sessions must outlive it.
    StreamPanelController(PlayerServices& services, int panel, StreamSession& session,
                          SearchSession& search);
    StreamPanelController(const StreamPanelController&) = delete;
    StreamPanelController& operator=(const StreamPanelController&) = delete;

    /// The panel's keys, focus and OpenGL context.
    void bind_callbacks(std::function<void()> on_focus_gained);
    void unbind_callbacks();
    /// `provider_name` is a display name; any other text changes nothing.
    void restore_ui_state(bool sidebar_open, const std::string& provider_name);

    void tick();
    /// Gives back its images and OpenGL objects. `tick` does so when the panel has been closed.
    void force_release_gl();

    int panel() const { return panel_; }
    bool closed() const { return closed_; }
    PanelPlayback& playback() { return playback_; }
    float session_volume_to_keep() const { return volume_.session_volume_to_keep(); }
    void settle_stream_volume() { volume_.settle_stream(); }

    /// Has the lists rebuilt in the next frame.
    void request_refresh() { dirty_ = true; }
    void on_browse_complete(const BrowseCompletion& completion);
    void on_spotify_connected();

    void open_search_mode();
    void close_search_mode();

private:
    struct Nodes {
        TindralNode sidebar_column, sidebar_list, sidebar_hint_label;
        std::array<TindralNode, kProviderOrder.size()> provider_buttons;
        TindralNode search_input, search_provider_dropdown, live_only_toggle, library_toggle;
        TindralNode spotify_row, spotify_status_label, spotify_connect_button;
        TindralNode now_playing_view, hero_surface, hero_label;
        TindralNode browse_view, browse_title_label, browse_list;
        TindralNode search_view, search_status_label, search_list;
        TindralNode queue_view, queue_status_label, queue_list;
        TindralNode title_label, subtitle_label, status_label;
        TindralNode prev_button, play_pause_button, next_button, repeat_button, shuffle_button;
        TindralNode time_label, progress_slider, volume_label, volume_slider;
    };

    struct ProviderButtonTarget {
        StreamPanelController* controller;
        SearchProviderKind kind;

        void on_browse_provider_click() const { controller->set_browse_provider(kind); }
    };

    struct KeyPress;

    // stream_panel_controller.cpp: the view's state and the host's callbacks
    PanelView current_view() const;
    bool effective_sidebar_open() const { return sidebar_open_ && !sidebar_collapsed_; }
    bool provider_visible(SearchProviderKind kind) const;
    bool node_has_focus(TindralNode node) const;
    void follow_panel_width();
    void on_focus(int panel, bool focused);
    void on_context_changed();
    void on_hero_render(const TindralUiRenderContext* context);
    void on_spotify_connect();

    // panel_tree.cpp
    void build_tree();
    TindralNode build_sidebar();
    TindralNode build_header();
    TindralNode build_body();
    TindralNode build_footer();
    TindralNode build_transport();
    template <auto OnSelect, auto OnActivate>
    TindralNode build_list();
    template <auto OnToggle>
    TindralNode build_toggle(const char* label);
    /// From 0 to 1.
    template <auto OnChange>
    TindralNode build_slider(float value, float step);
    /// What `sync_ui` writes into a widget must not come back as something that the user did.
    template <auto Handler, class Value>
    void unless_syncing(Value value);
    void on_progress_change(float fraction) { playback_.handle_progress_seek(fraction); }
    void on_volume_change(float volume) { volume_.apply_volume(volume); }

    // panel_navigation.cpp: the sidebar, the playlist, the search and the queue
    void set_browse_provider(SearchProviderKind kind);
    void cycle_browse_provider();
    void set_sidebar_open(bool open);
    void focus_sidebar();
    void on_sidebar_select(int index);
    int sidebar_row() const;
    void open_sidebar_playlist();
    void leave_playlist();
    void on_browse_select(int index) { browse_state_.set_selection(index); }
    void activate_browse_selection();
    void activate_browse_row(const BrowseItem& row);
    void queue_selected_browse_item();
    void queue_browse_children();
    void enter_search_mode();
    void on_search_text_changed(const char* text);
    void on_search_provider_selected(int index);
    void on_live_toggle_changed(bool checked);
    void on_library_toggle_changed(bool checked);
    void on_search_select(int index) { search_.set_selected_index(index); }
    void handle_search_submit_or_activate();
    void activate_search_selection();
    void queue_selected_search_item();
    void toggle_queue_view();
    void on_queue_select(int index) { queue_selection_ = index; }
    void activate_queue_selection();
    void remove_selected_queue_item();

    // panel_keys.cpp; each tells whether it used the key
    bool on_key(int panel, int key, int scancode, int action, int mods);
    bool handle_key(const KeyPress& press);
    bool handle_search_key(const KeyPress& press);
    bool handle_escape();
    bool handle_enter();
    bool handle_tab();
    bool handle_letter(int key);
    bool handle_queue_key();
    bool handle_arrow(int key);
    void handle_clipboard_url();
    bool any_list_focused() const;
    bool any_control_node_focused() const;

    // panel_lists.cpp
    void rebuild_sidebar_list();
    void rebuild_browse_list();
    void rebuild_search_list();
    void rebuild_queue_list();

    // panel_sync.cpp
    void sync_ui();
    void sync_visibility();
    void sync_search_header();
    void sync_now_playing();
    void sync_progress(bool is_live);
    void serve_focus_requests();
    TindralNode body_focus_node() const;

    PlayerServices& services_;
    const sdk::Host& host_ = services_.host;
    sdk::Widgets ui_{host_};
    int panel_;
    StreamSession& session_;
    SearchSession& search_;

    BrowseState browse_state_{services_.browse_manager, services_.browse_cache,
                              session_.session_id()};
    PanelPlayback playback_{services_, panel_, session_, browse_state_};
    PanelVolume volume_{services_, session_};
    HeroCanvas hero_{services_};
    RowImages images_{services_};

    Nodes nodes_{};
    std::array<ProviderButtonTarget, kProviderOrder.size()> provider_button_targets_{};
    std::vector<SearchProviderKind> search_provider_options_;  ///< the dropdown's entries
    std::function<void()> on_focus_gained_;

    PanelMode body_mode_ = PanelMode::Default;
    PanelMode mode_before_search_ = PanelMode::Default;
    bool sidebar_open_ = true;        ///< the user's wish
    bool sidebar_collapsed_ = false;  ///< the panel is too narrow for it
    int sidebar_selection_ = 0;       ///< while a playlist is open; else the browse state's counts
    int queue_selection_ = 0;

    bool closed_ = false;
    bool dirty_ = true;
    std::uint64_t listed_queue_revision_ = 0;
    bool syncing_ = false;
    // Served once the widgets that they aim at are shown.
    bool focus_search_pending_ = false;
    bool focus_body_pending_ = false;
};

}  // namespace tindral::plugin::castway
