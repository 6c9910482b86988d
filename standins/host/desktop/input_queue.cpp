/*
 * Replays queued input into ImGui's per-frame state in the order in which it came. Events leave
 * the front of the queue until a take overload returns false, and the rest wait for later frames.
 * An open menu and then the core get the first chance at a key, and a text field sees only what
 * they leave. last_key_consumed_ ties a character to the key press before it, so the press must be
 * queued first.
 */
#include "host/desktop/input_queue.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cctype>

namespace tindral::host {
namespace {

bool is_printable(int key) {
    return key >= ' ' && key <= '~';
}

bool types_a_character(const KeyEvent& key) {
    return is_printable(key.key) && (key.held_mods() & ~TINDRAL_MOD_SHIFT) == 0;
}

bool closes_menu(const KeyEvent& key) {
    const bool closes = key.key == TINDRAL_KEY_ESCAPE && key.action == TINDRAL_KEY_PRESS &&
                        !ImGui::GetCurrentContext()->OpenPopupStack.empty();
    if (closes) {
        ImGui::ClosePopupToLevel(0, /*restore_focus_to_window_under_popup=*/true);
    }
    return closes;
}

}  // namespace

void InputQueue::push_stroke(KeyEvent key) {
    push(key);
    if (types_a_character(key)) {
        const bool shifted = (key.mods & TINDRAL_MOD_SHIFT) != 0;
        push(Character{static_cast<unsigned int>(shifted ? key.key : std::tolower(key.key))});
    }
    key.action = TINDRAL_KEY_RELEASE;
    push(key);
}

void InputQueue::deliver(ImGuiIO& io, bool hold) {
    // A key is down for ImGui for one frame at a time: the repeats come from the system.
    const bool key_was_down = std::ranges::count(io.KeysDown, true) > 0;
    std::ranges::fill(io.KeysDown, false);
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    typed_this_frame_ = false;

    // The frame after a key press takes nothing, so that ImGui sees the key go up; otherwise two
    // presses of Backspace in a row would look like one held key.
    for (bool more = !hold && !key_was_down; more && !events_.empty();) {
        // Keys and clicks must find the text as the characters before them have left it.
        const auto* key = std::get_if<KeyEvent>(&events_.front());
        const bool only_types = key != nullptr ? types_a_character(*key)
                                               : std::holds_alternative<Character>(events_.front());
        // With the letter A and then Enter queued, the character goes in now and Enter waits for
        // the next frame.
        if (typed_this_frame_ && !only_types) {
            break;
        }
        const Event event = events_.front();
        events_.pop_front();
        more = std::visit([&](const auto& next) { return take(io, next); }, event);
    }
    io.MousePos = pointer_;
    std::ranges::fill(io.MouseDown, false);
    io.MouseDown[ImGuiMouseButton_Left] = left_button_down_;
}

bool InputQueue::take(ImGuiIO& io, const KeyEvent& key) {
    const bool consumed = closes_menu(key) || core_.input.key(key);
    // A release leaves last_key_consumed_ as the press set it, and holds nothing up.
    if (key.action == TINDRAL_KEY_RELEASE) {
        return true;
    }
    last_key_consumed_ = consumed;
    // A consumed key ends the frame's intake; a plain letter that the core leaves lets its
    // character follow at once.
    if (consumed || !edits_text(key)) {
        return !consumed;
    }
    io.KeysDown[key.key] = true;
    io.KeyCtrl = (key.mods & TINDRAL_MOD_CONTROL) != 0;
    io.KeyShift = (key.mods & TINDRAL_MOD_SHIFT) != 0;
    return false;
}

bool InputQueue::take(ImGuiIO& io, Character character) {
    if (!last_key_consumed_) {
        io.AddInputCharacter(character.code);
        typed_this_frame_ = true;
    }
    return true;
}

bool InputQueue::take(ImGuiIO& /*io*/, Button button) {
    left_button_down_ = button.down;
    // Ends the frame's intake, so that a press and its release fall in different frames and later
    // pointer moves cannot shift the click.
    return false;
}

bool InputQueue::take(ImGuiIO& /*io*/, Pointer pointer) {
    pointer_ = pointer.position;
    return true;
}

bool InputQueue::take(ImGuiIO& io, Wheel wheel) {
    io.MouseWheel += wheel.steps;
    return true;
}

bool InputQueue::edits_text(const KeyEvent& key) const {
    const Node* field = core_.widgets.focused_node();
    if (field == nullptr || !field->is_field()) {
        return false;
    }
    // ImGui would leave the field on Enter, and on Escape also take back what was typed.
    if (key.key == TINDRAL_KEY_ENTER) {
        return field->kind == NodeKind::TextArea && key.held_mods() != TINDRAL_MOD_CONTROL;
    }
    // Plain letters arrive as characters; they count as keys here only with Control.
    const bool shortcut = is_printable(key.key) && (key.mods & TINDRAL_MOD_CONTROL) != 0;
    return shortcut || (key.key >= TINDRAL_KEY_BACKSPACE && key.key <= TINDRAL_KEY_END);
}

}  // namespace tindral::host
