// The panel's widgets, and what each of them calls.
#include "castway/ui/panel_texts.hpp"
#include "castway/ui/stream_panel_controller.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::castway {
namespace {

using Self = StreamPanelController;
using sdk::method;

constexpr float kSidebarMinWidth = 160;
constexpr float kSidebarWidth = 220;
constexpr float kSidebarMaxWidth = 320;
constexpr float kHeaderHeight = 78;
constexpr float kFooterHeight = 108;
constexpr float kHeroSize = 320;
constexpr float kVolumeSliderWidth = 140;

}  // namespace

// The handler is a template argument because the host gets one plain callback and one data
// pointer, which `this` takes up. Each pairing of handler and value type thus becomes a member
// function of its own that `method` can wrap. Events that arrive while `syncing_` is set are
// dropped.
template <auto Handler, class Value>
void StreamPanelController::unless_syncing(Value value) {
    if (!syncing_) {
        (this->*Handler)(value);
    }
}

// Selecting goes through the guard, since code can change a selection as well as the user;
// activating calls its handler directly, even during a sync.
template <auto OnSelect, auto OnActivate>
TindralNode StreamPanelController::build_list() {
    const TindralNode list = host_.ui_create_list();
    host_.ui_set_list_mode(list, TINDRAL_LIST_DETAILED);
    host_.ui_on_select(list, method<&Self::unless_syncing<OnSelect, int>>, this);
    host_.ui_on_activate(list, method<OnActivate>, this);
    return list;
}

template <auto OnToggle>
TindralNode StreamPanelController::build_toggle(const char* label) {
    const TindralNode toggle = host_.ui_create_toggle(label, 0);
    host_.ui_on_toggle(toggle, method<&Self::unless_syncing<OnToggle, bool>>, this);
    return toggle;
}

template <auto OnChange>
TindralNode StreamPanelController::build_slider(float value, float step) {
    const TindralNode slider = host_.ui_create_slider(0, 1, value, step);
    host_.ui_on_value_change(slider, method<&Self::unless_syncing<OnChange, float>>, this);
    return slider;
}

// The constructor calls this from its body, when `volume_` and `playback_`, which the footer uses,
// already exist. The parts are built from the inside out, as the split and the dock layout take
// finished nodes, and all of it runs between the begin and the end of one update.
void StreamPanelController::build_tree() {
    host_.ui_begin_update(panel_);
    const TindralNode sidebar = build_sidebar();
    const TindralNode header = build_header();
    const TindralNode split = host_.ui_create_split(sidebar, build_body(), kSidebarMinWidth,
                                                    kSidebarWidth, kSidebarMaxWidth);
    host_.ui_set_panel_root(panel_, host_.ui_create_dock_layout(header, split, build_footer(),
                                                                kHeaderHeight, kFooterHeight));
    host_.ui_end_update(panel_);
}

TindralNode StreamPanelController::build_sidebar() {
    Nodes& n = nodes_;
    n.sidebar_column = ui_.column(8, {ui_.note("PROVIDERS")});
    // Makes a button for every kind in `kProviderOrder` without asking `provider_visible`, so that
    // one index fits the buttons, the targets and the order.
    for (std::size_t i = 0; i < kProviderOrder.size(); ++i) {
        // A click hands back one pointer, so the target holds both the controller and the kind.
        // The host is given the element's address: the targets have to stay in a member array,
        // which lives as long as the controller, and not in a local.
        provider_button_targets_[i] = {this, kProviderOrder[i]};
        n.provider_buttons[i] = ui_.button(
            search_provider_display_name(kProviderOrder[i]), TINDRAL_BUTTON_QUIET,
            method<&ProviderButtonTarget::on_browse_provider_click>, &provider_button_targets_[i]);
        host_.ui_append_child(n.sidebar_column, n.provider_buttons[i]);
    }
    n.sidebar_list = build_list<&Self::on_sidebar_select, &Self::open_sidebar_playlist>();
    n.sidebar_hint_label = ui_.note("Choose a provider");
    return ui_.fill(n.sidebar_column, {host_.ui_create_spacer(0), ui_.note("LIBRARY"),
                                       n.sidebar_list, n.sidebar_hint_label});
}

TindralNode StreamPanelController::build_header() {
    Nodes& n = nodes_;
    n.search_input = host_.ui_create_text_input("Search videos, tracks, or live...");
    host_.ui_set_max_length(n.search_input, 1024);  // far more than any service searches for
    host_.ui_on_text_change(
        n.search_input, method<&Self::unless_syncing<&Self::on_search_text_changed, const char*>>,
        this);
    // Starts with no entries. The handler gets just an index, which means something only beside
    // `search_provider_options_`, so the two have to be filled in the same order.
    n.search_provider_dropdown = ui_.dropdown(
        {}, 0, method<&Self::unless_syncing<&Self::on_search_provider_selected, int>>, this);
    n.live_only_toggle = build_toggle<&Self::on_live_toggle_changed>("Live Only");
    n.library_toggle = build_toggle<&Self::on_library_toggle_changed>("Library");
    n.spotify_status_label = ui_.note("Spotify not connected");
    n.spotify_connect_button = ui_.button("Connect Spotify", TINDRAL_BUTTON_PRIMARY,
                                          method<&Self::on_spotify_connect>, this);
    n.spotify_row = ui_.row(6, {n.spotify_status_label, n.spotify_connect_button});
    return ui_.column(
        6, {ui_.row(8, {n.search_input, n.search_provider_dropdown}),
            ui_.row(8, {n.live_only_toggle, n.library_toggle, ui_.separator(), n.spotify_row})});
}

// Builds all four views up front and lays them in one stack. The column of each is kept in
// `nodes_` beside its label and its list or surface, so that a view can be handled as a whole.
TindralNode StreamPanelController::build_body() {
    Nodes& n = nodes_;
    n.hero_surface = host_.ui_create_render_surface(kHeroSize, kHeroSize);
    // `on_hero_render` draws at the size that the context reports, not at `kHeroSize`.
    host_.ui_on_render(n.hero_surface, method<&Self::on_hero_render>, this);
    n.hero_label = ui_.note(kNoMediaText);
    n.now_playing_view = ui_.column(8, {n.hero_surface, n.hero_label});

    n.browse_title_label = ui_.note("Browse");
    n.browse_list = build_list<&Self::on_browse_select, &Self::activate_browse_selection>();
    n.browse_view = ui_.column(6, {n.browse_title_label, n.browse_list});

    n.search_status_label = ui_.note(kSearchHint);
    n.search_list = build_list<&Self::on_search_select, &Self::activate_search_selection>();
    n.search_view = ui_.column(6, {n.search_status_label, n.search_list});

    n.queue_status_label = ui_.note(kEmptyQueueText);
    n.queue_list = build_list<&Self::on_queue_select, &Self::activate_queue_selection>();
    n.queue_view = ui_.column(6, {n.queue_status_label, n.queue_list});

    return ui_.fill(host_.ui_create_stack(),
                    {n.now_playing_view, n.browse_view, n.search_view, n.queue_view});
}

TindralNode StreamPanelController::build_footer() {
    Nodes& n = nodes_;
    n.title_label = ui_.title(kPanelTitle);
    n.subtitle_label = ui_.note(kStartHint);
    n.status_label = ui_.note(kIdleText);
    const TindralNode info = ui_.row(
        8, {ui_.column(2, {n.title_label, n.subtitle_label}), ui_.separator(), n.status_label});
    const TindralNode transport = build_transport();

    n.progress_slider = build_slider<&Self::on_progress_change>(0, 0.001F);
    n.volume_label = ui_.note("Vol 100%");
    // Starts at the master volume that `volume_` read from the host when it was constructed.
    n.volume_slider = build_slider<&Self::on_volume_change>(volume_.volume(), 0.01F);
    // Creating a slider takes no width, so a box holds it to 140 and leaves the height automatic.
    const TindralNode volume_box = ui_.fill(
        host_.ui_create_sized_box(kVolumeSliderWidth, TINDRAL_SIZE_AUTO), {n.volume_slider});
    return ui_.column(
        6, {info, transport, ui_.row(8, {n.progress_slider, n.volume_label, volume_box})});
}

TindralNode StreamPanelController::build_transport() {
    const auto button = [this](const char* label, TindralButtonStyle style, TindralClickFn click) {
        // The buttons pass `playback_` and not `this`, because their handlers are members of
        // `PanelPlayback`: the data pointer has to be an object of the class whose member is
        // called.
        return ui_.button(label, style, click, &playback_);
    };
    Nodes& n = nodes_;
    n.prev_button =
        button("Prev", TINDRAL_BUTTON_SECONDARY, method<&PanelPlayback::handle_previous>);
    n.play_pause_button =
        button("Play/Pause", TINDRAL_BUTTON_PRIMARY, method<&PanelPlayback::handle_play_pause>);
    n.next_button = button("Next", TINDRAL_BUTTON_SECONDARY, method<&PanelPlayback::handle_next>);
    n.repeat_button =
        button("Repeat", TINDRAL_BUTTON_QUIET, method<&PanelPlayback::handle_repeat_cycle>);
    n.shuffle_button =
        button("Shuffle", TINDRAL_BUTTON_QUIET, method<&PanelPlayback::handle_shuffle_toggle>);
    n.time_label = ui_.note("0:00 / 0:00");
    return ui_.row(6, {n.prev_button, n.play_pause_button, n.next_button, n.repeat_button,
                       n.shuffle_button, ui_.separator(), n.time_label});
}

}  // namespace tindral::plugin::castway
