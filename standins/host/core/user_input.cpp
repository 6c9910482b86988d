/*
 * Turns what a user does into changes of the widget tree and then into plugin callbacks. The
 * operations on a node go through `touch`, which moves the focus first and only then looks the
 * node up, because a focus handler may have destroyed it. Keys pass through `key`, `window_key`
 * and `widget_key` and end in the same operations as the mouse. A callback may change the tree, so
 * pointers into it are not used after a `fire`.
 */
#include "host/core/user_input.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "sdk/text.hpp"

namespace tindral::host {
namespace {

constexpr int kRowsPerPage = 10;

/// Takes the callback by value, because calling it may destroy the node that holds it.
template <class Result, class... Parameters, class... Args>
Result fire(std::function<Result(Parameters...)> callback, Args... args) {  // NOLINT(performance-*)
    // Without a callback this gives an empty result, which is false for `on_key`, so a window
    // without a key handler lets the key pass.
    return callback ? callback(args...) : Result();
}

/// How many rows a key moves a selection; 0 when it is not such a key.
int row_step(int key, int row_count) {
    switch (key) {
        case TINDRAL_KEY_UP: return -1;
        case TINDRAL_KEY_DOWN: return 1;
        case TINDRAL_KEY_PAGE_UP: return -kRowsPerPage;
        case TINDRAL_KEY_PAGE_DOWN: return kRowsPerPage;
        // A whole `row_count` reaches the first or last row from any selection once
        // `step_selection` has clamped it.
        case TINDRAL_KEY_HOME: return -row_count;
        case TINDRAL_KEY_END: return row_count;
        default: return 0;
    }
}

/// The row at `target` if it can be chosen, else the next one that can in the direction of the
/// move, else the nearest one back.
std::optional<int> usable_row_near(const Node& list, int target, int onward) {
    // With five rows, only the last one disabled, End from row 2 aims at 4, runs off the list
    // going down, then searches back from 4 and gives 3.
    for (const int direction : {onward, -onward}) {
        for (int row = target; list.has_row(row); row += direction) {
            if (list.rows[row].enabled) {
                return row;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

void UserInput::focus(TindralNode node) {
    if (Window* window = tree_.find_window(tree_.window_of(node))) {
        window->focused_node = node;
        tree_.focus_window(window->id);
        announce_focus();
    }
}

void UserInput::click(TindralNode node) {
    Node* clicked = touch(node);
    if (clicked == nullptr) {
        return;
    }
    if (clicked->kind == NodeKind::Toggle) {
        clicked->checked = !clicked->checked;
        fire(clicked->on_toggle, clicked->checked ? 1 : 0);
    } else {
        fire(clicked->on_click);
    }
}

void UserInput::slide(TindralNode node, float value) {
    if (Node* slider = touch(node)) {
        slider->range.value = slider->range.held(value);
        fire(slider->on_value_change, slider->range.value);
    }
}

void UserInput::edit(TindralNode node, const std::string& text) {
    Node* field = touch(node);
    if (field == nullptr) {
        return;
    }
    // The callback gets this copy and not the node's text, which the plugin may replace while it
    // is still reading.
    const std::string kept(sdk::cut_utf8(text, field->max_length));
    if (kept.size() < text.size()) {
        report_(sdk::format("The text was cut to %zu bytes, the most that this field takes",
                            kept.size()));
    }
    field->set_text(kept);
    fire(field->on_text_change, kept.c_str());
}

void UserInput::select(TindralNode node, int index) {
    Node* list = touch(node);
    if (list != nullptr && list->has_row(index) && list->rows[index].enabled) {
        list->selected = index;
        const std::string label = list->rows[index].label;
        fire(list->on_select, index, label.c_str());
    }
}

void UserInput::activate(TindralNode node) {
    if (const Node* list = touch(node); list != nullptr && list->has_row(list->selected)) {
        fire(list->on_activate);
    }
}

bool UserInput::drop(int panel, const std::vector<std::string>& paths) {
    const Window* window = tree_.find_window(panel);
    if (window == nullptr || !window->on_drop) {
        return false;
    }
    std::vector<const char*> texts(paths.size());
    std::ranges::transform(paths, texts.begin(), &std::string::c_str);
    const TindralPanelDropEvent event{static_cast<std::int32_t>(texts.size()), texts.data()};
    tree_.focus_window(panel);
    fire(window->on_drop, &event);
    return true;
}

void UserInput::close(int window) {
    const Window* closing = tree_.find_window(window);
    if (closing == nullptr) {
        return;
    }
    // Each node's release must be called before the tree destroys the nodes. The walk keeps ids
    // rather than pointers and adds a node's children before calling it, since the callback may
    // remove nodes; an id that has gone is skipped.
    std::vector<TindralNode> pending{closing->root};
    while (!pending.empty()) {
        const Node* node = tree_.find(pending.back());
        pending.pop_back();
        if (node != nullptr) {
            pending.insert(pending.end(), node->children.begin(), node->children.end());
            fire(node->on_render_release);
        }
    }
    tree_.close(window);
}

bool UserInput::key(const KeyEvent& event) {
    const bool pressed = event.action != TINDRAL_KEY_RELEASE;
    // A repeated key counts as pressed. A release skips the shortcuts and the built-in keys and
    // reaches only the window's own handler.
    if (pressed && actions_.invoke_shortcut(event)) {
        return true;
    }
    if (const Window* window = tree_.find_window(tree_.focused_window());
        window != nullptr && fire(window->on_key, event)) {
        return true;
    }
    return pressed && window_key(event);
}

void UserInput::announce_focus() {
    const int gaining = tree_.focused_window();
    // Recorded before the handlers run, so that a handler that moves the focus again does not
    // announce this move twice. A move from 1 to 3 and back to 1 between two calls tells nobody.
    const int losing = std::exchange(announced_window_, gaining);
    if (losing == gaining) {
        return;
    }
    for (const int id : {losing, gaining}) {
        if (const Window* window = tree_.find_window(id)) {
            fire(window->on_focus, id == gaining);
        }
    }
}

Node* UserInput::touch(TindralNode node) {
    focus(node);
    return tree_.find(node);
}

bool UserInput::window_key(const KeyEvent& event) {
    const Window* window = tree_.find_window(tree_.focused_window());
    // Shift is let through, for Shift+Tab; with any other modifier held the key is left unused.
    if (window == nullptr || (event.held_mods() & ~TINDRAL_MOD_SHIFT) != 0) {
        return false;
    }
    if (event.key == TINDRAL_KEY_TAB) {
        cycle_focus(*window, event.held_mods() == TINDRAL_MOD_SHIFT);
        return true;
    }
    if (event.key == TINDRAL_KEY_ESCAPE && !window->is_panel()) {
        close(window->id);
        return true;
    }
    const Node* node = tree_.focused_node();
    return node != nullptr && widget_key(*node, event.key);
}

bool UserInput::widget_key(const Node& node, int key) {
    switch (node.kind) {
        case NodeKind::Button:
        case NodeKind::Clickable:
        case NodeKind::Toggle:
            if (key != TINDRAL_KEY_ENTER && key != TINDRAL_KEY_SPACE) {
                return false;
            }
            click(node.id);
            return true;
        case NodeKind::Slider: {
            if (key != TINDRAL_KEY_LEFT && key != TINDRAL_KEY_RIGHT) {
                return false;
            }
            // With a range of 0 to 10 and a step of 3, Right from 9 gives 12, held to 10; Left
            // from 10 gives 7, which snaps to 6.
            const float step = key == TINDRAL_KEY_LEFT ? -node.range.step : node.range.step;
            slide(node.id, node.range.snapped(node.range.value + step));
            return true;
        }
        case NodeKind::List:
            if (key == TINDRAL_KEY_ENTER) {
                activate(node.id);
                return true;
            }
            return step_selection(node, key);
        case NodeKind::Dropdown: return step_selection(node, key);
        default: return false;
    }
}

bool UserInput::step_selection(const Node& node, int key) {
    const int row_count = static_cast<int>(node.rows.size());
    const int step = row_step(key, row_count);
    if (step == 0 || row_count == 0) {
        return false;
    }
    // With 12 rows, Page Down from 7 aims at 17 and is clamped to 11. With nothing selected, -1,
    // both Up and Down aim at row 0.
    const int target = std::clamp(node.selected + step, 0, row_count - 1);
    const std::optional<int> row = usable_row_near(node, target, step > 0 ? 1 : -1);
    // At the end of a list the key counts as used, but the plugin is not told of the same row
    // again.
    if (row && *row != node.selected) {
        select(node.id, *row);
    }
    return true;
}

void UserInput::cycle_focus(const Window& window, bool backwards) {
    std::vector<const Node*> stops = tree_.shown_nodes(window);
    std::erase_if(stops, [](const Node* node) { return !node->takes_focus(); });
    if (stops.empty()) {
        return;
    }
    if (backwards) {
        std::ranges::reverse(stops);
    }
    const auto present = std::ranges::find(stops, window.focused_node, &Node::id);
    // True both for the last stop, at distance 1, and when no stop has the focus, at distance 0.
    // Tab then goes to the first stop and Shift+Tab, on the reversed list, to the last.
    const bool wraps = std::distance(present, stops.end()) <= 1;
    focus((wraps ? stops.front() : *std::next(present))->id);
}

}  // namespace tindral::host
