// The panel's keys. One that it does not use goes on to the widget that has the focus.
#include <algorithm>

#include "castway/ui/stream_panel_controller.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr float kVolumeStep = 0.05F;
constexpr int kSeekStepMs = 5000;

}  // namespace

struct StreamPanelController::KeyPress {
    int key;
    bool plain;    ///< no modifier is held
    bool control;  ///< Control is, perhaps with others
    bool typing;   ///< the search field has the focus

    /// Whether it is this key by itself, and not meant as text.
    bool is_command(int wanted) const { return key == wanted && plain && !typing; }
};

// Repeats count as presses, so a held arrow key goes on seeking or changing the volume.
bool StreamPanelController::on_key(int /*panel*/, int key, int /*scancode*/, int action, int mods) {
    if (closed_ || (action != TINDRAL_KEY_PRESS && action != TINDRAL_KEY_REPEAT)) {
        return false;
    }
    // The lock keys are masked out, or Caps Lock alone would make plain false and turn off the
    // single-letter commands.
    const KeyPress press{.key = key,
                         .plain = (mods & ~(TINDRAL_MOD_CAPS_LOCK | TINDRAL_MOD_NUM_LOCK)) == 0,
                         .control = (mods & TINDRAL_MOD_CONTROL) != 0,
                         .typing = node_has_focus(nodes_.search_input)};
    // A slash is text while the search field has the focus, but Control+K opens the search from
    // there too, also with Shift held.
    if (press.is_command('/') || (key == 'K' && press.control)) {
        open_search_mode();
        return true;
    }
    // Comes before body_mode_ is read below, so that the same key press can go on to
    // handle_search_key and submit. press.typing keeps its value from before the change.
    if (key == TINDRAL_KEY_ENTER && press.typing) {
        enter_search_mode();
    }
    const bool used =
        body_mode_ == PanelMode::Search ? handle_search_key(press) : handle_key(press);
    if (used) {
        request_refresh();
    }
    return used;
}

// Escape and Enter work with any modifier and while the field has the focus; a plain Tab does too,
// but Shift+Tab is passed on. L and A are commands only outside the field, where they are not
// text. Control+L with a provider other than Spotify matches no branch, because the later L needs
// a key without modifiers.
bool StreamPanelController::handle_search_key(const KeyPress& press) {
    if (press.key == TINDRAL_KEY_ESCAPE) {
        close_search_mode();
    } else if (press.key == TINDRAL_KEY_ENTER) {
        handle_search_submit_or_activate();
    } else if (press.key == TINDRAL_KEY_TAB && press.plain) {
        search_.cycle_provider();
    } else if (press.key == 'L' && press.control &&
               search_.provider() == SearchProviderKind::Spotify) {
        search_.toggle_library_mode();
    } else if (press.is_command('L')) {
        search_.toggle_live_only();
    } else if (press.is_command('A')) {
        queue_selected_search_item();
    } else {
        return false;
    }
    return true;
}

// The first three keys skip the test for typing and so work from the search field too. Letters and
// arrows need an unmodified key and the focus elsewhere.
bool StreamPanelController::handle_key(const KeyPress& press) {
    switch (press.key) {
        case TINDRAL_KEY_ESCAPE: return handle_escape();
        case TINDRAL_KEY_ENTER: return handle_enter();
        case TINDRAL_KEY_TAB: return press.plain && handle_tab();
        default:
            return press.plain && !press.typing &&
                   (handle_letter(press.key) || handle_arrow(press.key));
    }
}

/// Each press takes one step back.
bool StreamPanelController::handle_escape() {
    // The order decides what is left first: with the queue shown while a playlist is open, one
    // Escape leaves the queue and the next the playlist. The sidebar closes only while its list
    // has the focus.
    if (body_mode_ == PanelMode::Queue) {
        toggle_queue_view();
    } else if (browse_state_.in_children()) {
        leave_playlist();
    } else if (sidebar_open_ && node_has_focus(nodes_.sidebar_list)) {
        set_sidebar_open(false);
    } else {
        return false;
    }
    return true;
}

bool StreamPanelController::handle_enter() {
    if (node_has_focus(nodes_.sidebar_list)) {
        open_sidebar_playlist();
    } else if (node_has_focus(nodes_.browse_list)) {
        activate_browse_selection();
    } else if (node_has_focus(nodes_.queue_list)) {
        activate_queue_selection();
    } else {
        return false;
    }
    return true;
}

// In the sidebar list Tab changes the provider. Elsewhere it toggles the queue if the sidebar is
// shut; if the sidebar is open, Tab moves into it, unless a control has the focus and is to get
// the key.
bool StreamPanelController::handle_tab() {
    if (node_has_focus(nodes_.sidebar_list)) {
        cycle_browse_provider();
    } else if (!effective_sidebar_open()) {
        toggle_queue_view();
    } else if (!any_control_node_focused()) {
        focus_sidebar();
    } else {
        return false;
    }
    return true;
}

bool StreamPanelController::handle_letter(int key) {
    switch (key) {
        case 'A': return handle_queue_key();
        case 'B': set_sidebar_open(!sidebar_open_); break;
        case 'D':
            if (!node_has_focus(nodes_.queue_list)) {
                return false;
            }
            remove_selected_queue_item();
            break;
        case 'M': volume_.handle_mute_toggle(); break;
        case 'N': playback_.handle_next(); break;
        case 'P': playback_.handle_previous(); break;
        case 'Q': playback_.handle_quality_cycle(); break;
        case 'R': playback_.handle_repeat_cycle(); break;
        case 'S': playback_.handle_shuffle_toggle(); break;
        case 'V': handle_clipboard_url(); break;
        case TINDRAL_KEY_SPACE: playback_.handle_play_pause(); break;
        default: return false;
    }
    return true;
}

// Queues the whole playlist that is open in the sidebar, or else the one selected item. In the
// Browse view the second case holds wherever the focus is, also in a sidebar list without an open
// playlist.
bool StreamPanelController::handle_queue_key() {
    if (node_has_focus(nodes_.sidebar_list) && browse_state_.in_children()) {
        queue_browse_children();
    } else if (node_has_focus(nodes_.browse_list) || current_view() == PanelView::Browse) {
        queue_selected_browse_item();
    } else {
        return false;
    }
    return true;
}

bool StreamPanelController::handle_arrow(int key) {
    // A focused list or control keeps its arrow keys; without this they would change the volume or
    // seek instead of reaching it.
    if (any_list_focused() || any_control_node_focused()) {
        return false;
    }
    switch (key) {
        case TINDRAL_KEY_UP: volume_.apply_volume(volume_.volume() + kVolumeStep); return true;
        case TINDRAL_KEY_DOWN: volume_.apply_volume(volume_.volume() - kVolumeStep); return true;
        // Left and right count as used only if seek_by says so, while up and down always do.
        case TINDRAL_KEY_LEFT: return playback_.seek_by(-kSeekStepMs);
        case TINDRAL_KEY_RIGHT: return playback_.seek_by(kSeekStepMs);
        default: return false;
    }
}

void StreamPanelController::handle_clipboard_url() {
    const std::string_view clipboard = sdk::or_empty(host_.clipboard_get_text());
    // Trimmed, so that a line break copied along with an address does not matter and text of
    // blanks only counts as empty.
    const std::string url(sdk::trim(clipboard));
    if (is_web_address(url)) {
        playback_.play_url(url);
    } else {
        host_.log_warn(url.empty() ? "Clipboard is empty"
                                   : "Clipboard text is not a URL, ignoring");
        tell_no_address(host_, url.empty());
    }
}

bool StreamPanelController::any_list_focused() const {
    const Nodes& n = nodes_;
    return std::ranges::any_of(
        std::array{n.sidebar_list, n.browse_list, n.search_list, n.queue_list},
        [this](TindralNode node) { return node_has_focus(node); });
}

// A control missing from this list loses its arrow keys to volume and seeking, and with the
// sidebar open Tab leaves it, so a new control must be added here. The search field is not among
// them; handle_key tests typing for that.
bool StreamPanelController::any_control_node_focused() const {
    const Nodes& n = nodes_;
    const std::array controls{n.search_provider_dropdown,
                              n.live_only_toggle,
                              n.library_toggle,
                              n.spotify_connect_button,
                              n.prev_button,
                              n.play_pause_button,
                              n.next_button,
                              n.repeat_button,
                              n.shuffle_button,
                              n.progress_slider,
                              n.volume_slider};
    const auto focused = [this](TindralNode node) { return node_has_focus(node); };
    return std::ranges::any_of(controls, focused) ||
           std::ranges::any_of(n.provider_buttons, focused);
}

}  // namespace tindral::plugin::castway
