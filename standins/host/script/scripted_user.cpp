/*
 * Finds widgets by their text and passes the matching action to core_.input. Lookups go through
 * shown or windows_front_to_back, so where several widgets match, the one in the frontmost window
 * is normally taken. Nothing is remembered between calls: each one searches the widgets as they
 * are at that moment. sees uses the same list of nodes but accepts part of a text, where the
 * actions need the whole.
 */
#include "host/script/scripted_user.hpp"

#include <algorithm>

namespace tindral::host {
namespace {

bool contains(std::string_view whole, std::string_view part) {
    return whole.find(part) != std::string_view::npos;
}

// A dropdown shows only its selected option, so its other rows do not count. has_row has to come
// first, as selected is then used as an index.
bool shows(const Node& node, std::string_view text) {
    if (node.kind == NodeKind::Dropdown) {
        return node.has_row(node.selected) && contains(node.rows[node.selected].label, text);
    }
    // The placeholder counts only while the text is empty, and a row's detail only when the node
    // is detailed.
    return contains(node.text.empty() ? node.placeholder : node.text, text) ||
           std::ranges::any_of(node.rows, [&](const ListRow& row) {
               return contains(row.label, text) || contains(row.badge, text) ||
                      (node.detailed && contains(row.detail, text));
           });
}

}  // namespace

bool ScriptedUser::click(std::string_view text) {
    const TindralNode target = find_target(text);
    if (target != 0) {
        core_.input.click(target);
    }
    return target != 0;
}

bool ScriptedUser::type(std::string_view placeholder, const std::string& text) {
    for (const Node* node : shown()) {
        // The field is known by its placeholder and not by its content, so it can be found again
        // after text has been typed.
        if (node->is_field() && node->placeholder == placeholder) {
            core_.input.edit(node->id, text);
            return true;
        }
    }
    return false;
}

bool ScriptedUser::select(std::string_view label) {
    const std::optional<RowAddress> row = find_row(label, /*lists_only=*/false);
    if (row) {
        core_.input.select(row->node, row->index);
    }
    return row.has_value();
}

bool ScriptedUser::activate(std::string_view label) {
    const std::optional<RowAddress> row = find_row(label, /*lists_only=*/true);
    if (row) {
        // input.activate takes only the node, so the row has to be selected first.
        core_.input.select(row->node, row->index);
        core_.input.activate(row->node);
    }
    return row.has_value();
}

bool ScriptedUser::slide(std::size_t index, float value) {
    std::vector<const Node*> sliders = shown();
    // The index counts from 0 over the sliders of all windows, front to back. With two sliders in
    // the front window, index 2 is the first one in the windows behind it, so a change in window
    // order can change what an index means.
    std::erase_if(sliders, [](const Node* node) { return node->kind != NodeKind::Slider; });
    if (index >= sliders.size()) {
        return false;
    }
    core_.input.slide(sliders[index]->id, value);
    return true;
}

bool ScriptedUser::drop(std::string_view panel_title, const std::string& path) {
    const Window* panel = find_window(panel_title);
    // A panel that is found can still give false, when input.drop does.
    return panel != nullptr && core_.input.drop(panel->id, {path});
}

bool ScriptedUser::close(std::string_view title) {
    const Window* window = find_window(title);
    if (window == nullptr) {
        return false;
    }
    core_.input.close(window->id);
    return true;
}

bool ScriptedUser::sees(std::string_view text) const {
    // Titles are taken from every window in the tree, in addition to the nodes' texts.
    return std::ranges::any_of(
               core_.widgets.windows(),
               [&](const auto& entry) { return contains(entry.second.title, text); }) ||
           std::ranges::any_of(shown(), [&](const Node* node) { return shows(*node, text); });
}

std::vector<const Node*> ScriptedUser::shown() const {
    std::vector<const Node*> nodes;
    for (const Window* window : core_.widgets.windows_front_to_back()) {
        std::ranges::copy(core_.widgets.shown_nodes(*window), std::back_inserter(nodes));
    }
    return nodes;
}

const Window* ScriptedUser::find_window(std::string_view title) const {
    const std::vector<const Window*> windows = core_.widgets.windows_front_to_back();
    const auto found = std::ranges::find(windows, title, &Window::title);
    return found != windows.end() ? *found : nullptr;
}

std::optional<ScriptedUser::RowAddress> ScriptedUser::find_row(std::string_view label,
                                                               bool lists_only) const {
    for (const Node* node : shown()) {
        const auto row = std::ranges::find_if(node->rows, [&](const ListRow& candidate) {
            // Disabled rows are passed over, and of equal labels the first enabled one wins.
            return candidate.enabled && candidate.label == label;
        });
        // With lists_only, a match in a dropdown does not end the search; it goes on to the next
        // node.
        if (row != node->rows.end() && (!lists_only || node->kind == NodeKind::List)) {
            return RowAddress{node->id, static_cast<int>(row - node->rows.begin())};
        }
    }
    return std::nullopt;
}

TindralNode ScriptedUser::find_target(std::string_view text) const {
    std::vector<const Node*> matches = shown();
    std::erase_if(matches, [&](const Node* node) { return node->text != text; });
    // Buttons and toggles are tried across all windows before any clickable. If "Save" is a label
    // in a clickable in front and a button in a window behind, the button is chosen.
    for (const Node* node : matches) {
        if (node->kind == NodeKind::Button || node->kind == NodeKind::Toggle) {
            return node->id;
        }
    }
    for (const Node* match : matches) {
        // Climbs from the text itself through its parents, so the innermost clickable around it is
        // taken. The climb ends where find gives no node.
        for (const Node* node = match; node != nullptr; node = core_.widgets.find(node->parent)) {
            if (node->kind == NodeKind::Clickable) {
                return node->id;
            }
        }
    }
    return 0;
}

}  // namespace tindral::host
