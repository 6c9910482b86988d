/*
 * Turns the windows, notices and log of a HostCore into one JSON value, changing none of them. For
 * each window, front to back, dump calls the window overload of describe, which finds the root
 * node and passes it to the node overload, and that one recurses through the shown children.
 * Journals become arrays of their entries' text, in the order the journal gives.
 */
#include "host/script/dump.hpp"

namespace tindral::host {
namespace {

// In the order of NodeKind and of Placement.
constexpr const char* kKindNames[] = {
    "row",       "column",    "stack",  "scroll",      "inset_box", "sized_box",
    "card",      "clickable", "split",  "dock_layout", "label",     "text_block",
    "button",    "toggle",    "slider", "dropdown",    "list",      "text_input",
    "text_area", "separator", "spacer", "surface"};
// A kind added before Surface without a name stops the build here, where describe would otherwise
// index past the array. Only the count is checked, so the order has to be kept by hand.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(NodeKind::Surface) + 1);
constexpr const char* kPlacementNames[] = {"left", "right", "top", "bottom", "floating"};

void add_value(Json& out, const Node& node) {
    if (node.is_field()) {
        out["placeholder"] = node.placeholder;
    } else if (node.kind == NodeKind::Toggle) {
        out["checked"] = node.checked;
    } else if (node.kind == NodeKind::Slider) {
        const Range& range = node.range;
        out.update(
            {{"value", range.value}, {"min", range.min}, {"max", range.max}, {"step", range.step}});
    } else if (node.kind == NodeKind::Dropdown) {
        out.update({{"selected", node.selected}, {"options", Json::array()}});
        for (const ListRow& row : node.rows) {
            out["options"].push_back(row.label);
        }
    } else if (node.kind == NodeKind::List) {
        out.update({{"selected", node.selected}, {"rows", Json::array()}});
        for (const ListRow& row : node.rows) {
            // The image handle is reduced to whether there is one.
            out["rows"].push_back({{"label", row.label},
                                   {"detail", row.detail},
                                   {"badge", row.badge},
                                   {"image", row.image != 0}});
        }
    }
}

Json describe(const WidgetTree& tree, const Node& node) {
    Json out{{"kind", kKindNames[static_cast<int>(node.kind)]}};
    // A field reports its text even when empty, so a reader can tell an empty field from a node
    // that has no text.
    if (!node.text.empty() || node.is_field()) {
        out["text"] = node.text;
    }
    if (&node == tree.focused_node()) {
        out["focused"] = true;
    }
    add_value(out, node);
    for (const Node* child : tree.shown_children(node)) {
        // The first push turns the absent member into an array, so a node with no shown children
        // has no "children" at all.
        out["children"].push_back(describe(tree, *child));
    }
    return out;
}

Json describe(const WidgetTree& tree, const Window& window) {
    const Node* root = tree.find(window.root);
    return {{"title", window.title},
            {"side", kPlacementNames[static_cast<int>(window.placement)]},
            {"width", window.width},
            {"height", window.height},
            {"focused", tree.focused_window() == window.id},
            {"root", root != nullptr && !root->hidden ? describe(tree, *root) : Json()}};
}

Json lines_of(const Journal& journal) {
    // Starting from an array makes an empty journal come out as [] and not as null.
    Json lines = Json::array();
    for (const Entry& entry : journal.entries()) {
        lines.push_back(entry.text());
    }
    return lines;
}

}  // namespace

Json dump(const HostCore& core) {
    Json panels = Json::array();
    for (const Window* window : core.widgets.windows_front_to_back()) {
        panels.push_back(describe(core.widgets, *window));
    }
    return {{"frame", core.frame_count()},
            {"panels", panels},
            {"notices", lines_of(core.notices)},
            {"log", lines_of(core.log)}};
}

}  // namespace tindral::host
