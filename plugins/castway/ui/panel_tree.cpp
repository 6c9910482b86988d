// The panel's widgets, and what each of them calls.
#include <initializer_list>

#include "castway/ui/panel_texts.hpp"
#include "castway/ui/stream_panel_controller.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::castway {
namespace {

using Self = StreamPanelController;
using Children = std::initializer_list<TindralNode>;

constexpr float kSidebarMinWidth = 160;
constexpr float kSidebarWidth = 220;
constexpr float kSidebarMaxWidth = 320;
constexpr float kHeaderHeight = 78;
constexpr float kFooterHeight = 108;
constexpr float kHeroSize = 320;
constexpr float kVolumeSliderWidth = 140;

struct WidgetMaker {
    const sdk::Host& host;

    TindralNode fill(TindralNode parent, Children children) const {
        for (const TindralNode child : children) {
            host.ui_append_child(parent, child);
        }
        return parent;
    }
    TindralNode row(float spacing, Children children) const {
        return fill(host.ui_create_row(spacing), children);
    }
    TindralNode column(float spacing, Children children) const {
        return fill(host.ui_create_column(spacing), children);
    }
    TindralNode note(const char* text) const {
        return host.ui_create_label(text, TINDRAL_TEXT_MUTED);
    }
    TindralNode list() const {
        const TindralNode node = host.ui_create_list();
        host.ui_set_list_mode(node, TINDRAL_LIST_DETAILED);
        return node;
    }
};

}  // namespace

void StreamPanelController::build_tree() {
    host_.ui_begin_update(panel_);
    const TindralNode sidebar = build_sidebar();
    const TindralNode header = build_header();
    const TindralNode split = host_.ui_create_split(sidebar, build_body(), kSidebarMinWidth,
                                                    kSidebarWidth, kSidebarMaxWidth);
    host_.ui_set_panel_root(panel_, host_.ui_create_dock_layout(header, split, build_footer(),
                                                                kHeaderHeight, kFooterHeight));
    connect_widgets();
    host_.ui_end_update(panel_);
}

TindralNode StreamPanelController::build_sidebar() {
    const WidgetMaker make{host_};
    Nodes& n = nodes_;
    n.sidebar_column = make.column(8, {make.note("PROVIDERS")});
    for (std::size_t i = 0; i < kProviderOrder.size(); ++i) {
        n.provider_buttons[i] = host_.ui_create_button(
            search_provider_display_name(kProviderOrder[i]), TINDRAL_BUTTON_QUIET);
        host_.ui_append_child(n.sidebar_column, n.provider_buttons[i]);
    }
    n.sidebar_list = make.list();
    n.sidebar_hint_label = make.note("Choose a provider");
    return make.fill(n.sidebar_column, {host_.ui_create_spacer(0), make.note("LIBRARY"),
                                        n.sidebar_list, n.sidebar_hint_label});
}

TindralNode StreamPanelController::build_header() {
    const WidgetMaker make{host_};
    Nodes& n = nodes_;
    n.search_input = host_.ui_create_text_input("Search videos, tracks, or live...");
    n.search_provider_dropdown = host_.ui_create_dropdown();
    n.live_only_toggle = host_.ui_create_toggle("Live Only", 0);
    n.library_toggle = host_.ui_create_toggle("Library", 0);
    n.spotify_status_label = make.note("Spotify not connected");
    n.spotify_connect_button = host_.ui_create_button("Connect Spotify", TINDRAL_BUTTON_PRIMARY);
    n.spotify_row = make.row(6, {n.spotify_status_label, n.spotify_connect_button});
    return make.column(6, {make.row(8, {n.search_input, n.search_provider_dropdown}),
                           make.row(8, {n.live_only_toggle, n.library_toggle,
                                        host_.ui_create_separator(), n.spotify_row})});
}

TindralNode StreamPanelController::build_body() {
    const WidgetMaker make{host_};
    const auto list_view = [&](TindralNode& label, const char* text, TindralNode& list) {
        label = make.note(text);
        list = make.list();
        return make.column(6, {label, list});
    };
    Nodes& n = nodes_;
    n.hero_surface = host_.ui_create_render_surface(kHeroSize, kHeroSize);
    n.hero_label = make.note(kNoMediaText);
    n.now_playing_view = make.column(8, {n.hero_surface, n.hero_label});
    n.browse_view = list_view(n.browse_title_label, "Browse", n.browse_list);
    n.search_view = list_view(n.search_status_label, kSearchHint, n.search_list);
    n.queue_view = list_view(n.queue_status_label, kEmptyQueueText, n.queue_list);
    return make.fill(host_.ui_create_stack(),
                     {n.now_playing_view, n.browse_view, n.search_view, n.queue_view});
}

TindralNode StreamPanelController::build_footer() {
    const WidgetMaker make{host_};
    Nodes& n = nodes_;
    n.title_label = host_.ui_create_label(kPanelTitle, TINDRAL_TEXT_TITLE);
    n.subtitle_label = make.note(kStartHint);
    n.status_label = make.note(kIdleText);
    const TindralNode info = make.row(8, {make.column(2, {n.title_label, n.subtitle_label}),
                                          host_.ui_create_separator(), n.status_label});

    n.prev_button = host_.ui_create_button("Prev", TINDRAL_BUTTON_SECONDARY);
    n.play_pause_button = host_.ui_create_button("Play/Pause", TINDRAL_BUTTON_PRIMARY);
    n.next_button = host_.ui_create_button("Next", TINDRAL_BUTTON_SECONDARY);
    n.repeat_button = host_.ui_create_button("Repeat", TINDRAL_BUTTON_QUIET);
    n.shuffle_button = host_.ui_create_button("Shuffle", TINDRAL_BUTTON_QUIET);
    n.time_label = make.note("0:00 / 0:00");
    const TindralNode transport =
        make.row(6, {n.prev_button, n.play_pause_button, n.next_button, n.repeat_button,
                     n.shuffle_button, host_.ui_create_separator(), n.time_label});

    n.progress_slider = host_.ui_create_slider(0, 1, 0, 0.001F);
    n.volume_label = make.note("Vol 100%");
    n.volume_slider = host_.ui_create_slider(0, 1, volume_.volume(), 0.01F);
    const TindralNode volume_box = make.fill(
        host_.ui_create_sized_box(kVolumeSliderWidth, TINDRAL_SIZE_AUTO), {n.volume_slider});
    return make.column(
        6, {info, transport, make.row(8, {n.progress_slider, n.volume_label, volume_box})});
}

template <auto Handler, class Value>
void StreamPanelController::unless_syncing(Value value) {
    if (!syncing_) {
        (this->*Handler)(value);
    }
}

void StreamPanelController::connect_widgets() {
    const Nodes& n = nodes_;
    for (std::size_t i = 0; i < kProviderOrder.size(); ++i) {
        provider_button_targets_[i] = {this, kProviderOrder[i]};
        host_.ui_on_click(n.provider_buttons[i], sdk::method<&ProviderButtonTarget::on_click>,
                          &provider_button_targets_[i]);
    }

    using sdk::method;
    host_.ui_on_text_change(
        n.search_input, method<&Self::unless_syncing<&Self::on_search_text_changed, const char*>>,
        this);
    host_.ui_on_select(n.search_provider_dropdown,
                       method<&Self::unless_syncing<&Self::on_search_provider_selected, int>>,
                       this);
    host_.ui_on_toggle(n.live_only_toggle,
                       method<&Self::unless_syncing<&Self::on_live_toggle_changed, bool>>, this);
    host_.ui_on_toggle(n.library_toggle,
                       method<&Self::unless_syncing<&Self::on_library_toggle_changed, bool>>, this);
    host_.ui_on_click(n.spotify_connect_button, method<&Self::on_spotify_connect>, this);

    host_.ui_on_render(n.hero_surface, method<&Self::on_hero_render>, this);
    connect_list<&Self::on_sidebar_select, &Self::open_sidebar_playlist>(n.sidebar_list);
    connect_list<&Self::on_browse_select, &Self::activate_browse_selection>(n.browse_list);
    connect_list<&Self::on_search_select, &Self::activate_search_selection>(n.search_list);
    connect_list<&Self::on_queue_select, &Self::activate_queue_selection>(n.queue_list);

    host_.ui_on_click(n.prev_button, method<&PanelPlayback::handle_previous>, &playback_);
    host_.ui_on_click(n.play_pause_button, method<&PanelPlayback::handle_play_pause>, &playback_);
    host_.ui_on_click(n.next_button, method<&PanelPlayback::handle_next>, &playback_);
    host_.ui_on_click(n.repeat_button, method<&PanelPlayback::handle_repeat_cycle>, &playback_);
    host_.ui_on_click(n.shuffle_button, method<&PanelPlayback::handle_shuffle_toggle>, &playback_);
    host_.ui_on_value_change(n.progress_slider,
                             method<&Self::unless_syncing<&Self::on_progress_change, float>>, this);
    host_.ui_on_value_change(n.volume_slider,
                             method<&Self::unless_syncing<&Self::on_volume_change, float>>, this);
}

template <auto OnSelect, auto OnActivate>
void StreamPanelController::connect_list(TindralNode list) {
    host_.ui_on_select(list, sdk::method<&Self::unless_syncing<OnSelect, int>>, this);
    host_.ui_on_activate(list, sdk::method<OnActivate>, this);
}

}  // namespace tindral::plugin::castway
