/*
 * Fills the window entries of the plugin function table: panels, dialogs, property windows, their
 * handlers and their focus. Plugins name a window by its number, and operations that change an
 * existing window first find it through own_window, so a number that is closed or foreign changes
 * nothing. Handlers are stored in the window as lambdas around the plugin's function and user
 * pointer. A property window is a dialog with a fixed node layout, whose sliders update their own
 * number and then call the change handler.
 */
#include <cmath>

#include "host/core/api.hpp"

namespace tindral::host {
namespace {

// Stands in for a fraction that is NaN or infinite; finite ones go through as given.
constexpr float kUsualFraction = 0.3F;
constexpr float kPropertySpacing = 8;
constexpr float kPropertyLabelWidth = 125;
constexpr float kPropertyValueWidth = 44;

WidgetTree& tree(TindralHost* host) {
    return core(host).widgets;
}

/// Plugins reach their own windows only.
Window* own_window(TindralHost* host, int id) {
    // An unknown number and another plugin's number both come out as null, so a plugin cannot tell
    // the two apart.
    Window* window = tree(host).find_window(id);
    return window != nullptr && window->owner == host ? window : nullptr;
}

// Matching is exact, so "Left", an empty string and an unknown word end as Right, just as "right"
// itself does.
Placement parse_side(std::string_view side) {
    if (side == "left") {
        return Placement::Left;
    }
    if (side == "top") {
        return Placement::Top;
    }
    return side == "bottom" ? Placement::Bottom : Placement::Right;
}

int create_panel(TindralHost* host, const char* side, const char* title, float fraction) {
    return tree(host).open(host, {.placement = parse_side(or_empty(side)),
                                  .title = or_empty(title),
                                  .fraction = std::isfinite(fraction) ? fraction : kUsualFraction});
}

int create_dialog(TindralHost* host, const char* title, int width, int height, int flags) {
    // Of the flags only the resizable bit is read; placement and fraction keep their defaults.
    return tree(host).open(host, {.title = or_empty(title),
                                  .width = width,
                                  .height = height,
                                  .resizable = (flags & TINDRAL_WINDOW_RESIZABLE) != 0});
}

void set_root(TindralHost* host, int window, TindralNode root) {
    if (own_window(host, window) != nullptr) {
        tree(host).set_root(window, root);
    }
}

int is_open(TindralHost* host, int window) {
    return own_window(host, window) != nullptr;
}

void close_window(TindralHost* host, int window) {
    if (own_window(host, window) != nullptr) {
        tree(host).close(window);
    }
}

/// For hints that this host has no use for: it never draws while a plugin is running.
void take_hint(TindralHost* /*host*/, int /*window*/) {}

void request_redraw(TindralHost* host, int window) {
    if (Window* found = own_window(host, window)) {
        ++found->redraw_requests;
    }
}

/// Installs `handler`, or removes the present one when the plugin's `callback` is null.
template <class Slot, class Callback, class Handler>
void set_handler(TindralHost* host, int window, Slot Window::*slot, Callback callback,
                 Handler handler) {
    // A window holds one handler of each kind, so a new one replaces the last. With a null
    // callback the lambda in `handler` is dropped and the slot emptied, so the null pointer inside
    // it is never called.
    if (Window* found = own_window(host, window)) {
        found->*slot = callback != nullptr ? Slot(handler) : Slot();
    }
}

void add_handler_operations(TindralHostApi& api) {
    // The lambda copies the host, panel number, function and user pointer, so what `user` points
    // to must outlive the handler. The plugin's int answer becomes a bool: anything but 0 counts
    // as true.
    api.ui_set_panel_key_handler = [](TindralHost* host, int panel, TindralKeyFn fn, void* user) {
        set_handler(host, panel, &Window::on_key, fn, [=](const KeyEvent& event) {
            return fn(host, panel, event.key, event.scancode, event.action, event.mods, user) != 0;
        });
    };
    api.ui_set_panel_focus_handler = [](TindralHost* host, int panel, TindralFocusFn fn,
                                        void* user) {
        set_handler(host, panel, &Window::on_focus, fn,
                    [=](bool focused) { fn(host, panel, focused ? 1 : 0, user); });
    };
    api.ui_set_panel_drop_handler = [](TindralHost* host, int panel, TindralDropFn fn, void* user) {
        set_handler(host, panel, &Window::on_drop, fn,
                    [=](const TindralPanelDropEvent* event) { fn(host, panel, event, user); });
    };
    // This host has one context for its whole life, so the handler would never be called.
    api.ui_set_panel_context_handler = [](TindralHost*, int, TindralActionFn, void*) {};
    api.propwin_on_change = [](TindralHost* host, int window, TindralPropertyFn fn, void* user) {
        set_handler(
            host, window, &Window::on_property_change, fn,
            [=](const char* name, const char* value) { fn(host, window, name, value, user); });
    };
}

void add_focus_and_pane_operations(TindralHostApi& api) {
    api.ui_panel_has_focus = [](TindralHost* host, int panel) -> int {
        // The focused window may belong to another plugin, hence the ownership check before the
        // numbers are compared.
        return is_open(host, panel) != 0 && tree(host).focused_window() == panel;
    };
    api.ui_set_focus = [](TindralHost* host, int panel, TindralNode node) {
        if (Window* window = own_window(host, panel)) {
            // Sets the focused node within this panel and leaves the choice of focused window as
            // it is.
            window->focused_node = node;
        }
    };
    api.ui_node_has_focus = [](TindralHost* host, int panel, TindralNode node) -> int {
        const Node* focused = tree(host).focused_node();
        return tree(host).focused_window() == panel && focused != nullptr && focused->id == node;
    };
    api.panel_get_pane = [](TindralHost* host, int panel) {
        return is_open(host, panel) != 0 ? pane_of(panel) : 0;
    };
    api.panel_get_size = [](TindralHost* host, int panel, int* width, int* height) {
        const Window* window = own_window(host, panel);
        put(width, window != nullptr ? window->width : 0);
        put(height, window != nullptr ? window->height : 0);
    };
    api.pane_get_focused = [](TindralHost*) { return kContentPane; };
}

// A property window is a dialog whose root column holds these two nodes.
enum class PropertyPart { Subtitle, Rows };

Node* property_part(TindralHost* host, int window, PropertyPart part) {
    const Window* found = own_window(host, window);
    const Node* root = found != nullptr ? tree(host).find(found->root) : nullptr;
    // The enum's order is the order of the root's children: Subtitle is child 0 and Rows is child
    // 1. A change to either must be matched in create_property_window.
    const auto index = static_cast<std::size_t>(part);
    return root != nullptr && index < root->children.size() ? tree(host).find(root->children[index])
                                                            : nullptr;
}

int create_property_window(TindralHost* host, const char* title, int width, int height, int flags) {
    const auto add = [&](Node node) { return tree(host).add(host, std::move(node)); };
    // Nodes are made from the leaves up, because a parent is given the ids of its children when it
    // is added.
    const TindralNode subtitle = add({.kind = NodeKind::Label, .style = TINDRAL_TEXT_TITLE});
    const TindralNode rows = add({.spacing = kPropertySpacing});
    const int window = create_dialog(host, title, width, height, flags);
    tree(host).set_root(window, add({.spacing = kPropertySpacing, .children = {subtitle, rows}}));
    return window;
}

void add_property_slider(TindralHost* host, int window, const char* name, const char* label,
                         float value, float min, float max, float step) {
    const Node* rows = property_part(host, window, PropertyPart::Rows);
    if (rows == nullptr) {
        return;
    }
    const auto add = [&](Node node) { return tree(host).add(host, std::move(node)); };
    const auto boxed = [&](float width, TindralNode content) {
        return add({.kind = NodeKind::SizedBox, .width = width, .children = {content}});
    };
    const auto shown = [](float number) { return sdk::format("%.4g", number); };

    const TindralNode caption = add({.kind = NodeKind::Label, .text = or_empty(label)});
    // Added before the slider, whose lambda captures this id to rewrite the text.
    const TindralNode number =
        add({.kind = NodeKind::Label, .text = shown(value), .style = TINDRAL_TEXT_MUTED});
    // The lambda owns a copy of the name, as the caller's pointer need not last beyond this call.
    const TindralNode slider = add({
        .kind = NodeKind::Slider,
        .range = {min, max, value, step},
        .on_value_change =
            [=, key = std::string(or_empty(name))](float moved_to) {
                // The label is rounded to four significant digits while the plugin gets up to six:
                // a slider moved to 12.3456 shows 12.35 and reports "12.3456".
                tree(host).find(number)->set_text(shown(moved_to));
                // The handler is looked up at each move, so one set after the slider was added
                // still works. It is copied before the call, so that a callback which replaces the
                // handler does not destroy the function it is running in.
                if (const auto changed = own_window(host, window)->on_property_change) {
                    changed(key.c_str(), sdk::format("%g", moved_to).c_str());
                }
            },
    });
    tree(host).append(rows->id, add({.kind = NodeKind::Row,
                                     .spacing = kPropertySpacing,
                                     .children = {boxed(kPropertyLabelWidth, caption), slider,
                                                  boxed(kPropertyValueWidth, number)}}));
}

}  // namespace

void add_window_operations(TindralHostApi& api) {
    add_handler_operations(api);
    add_focus_and_pane_operations(api);

    api.ui_create_panel = create_panel;
    api.ui_create_dialog = create_dialog;
    // Panels and dialogs are windows of the same tree, so their entries share one function.
    api.ui_set_panel_root = api.ui_set_dialog_root = set_root;
    api.ui_panel_is_open = api.ui_dialog_is_open = is_open;
    api.ui_close_panel = api.ui_close_dialog = api.propwin_close = close_window;
    api.ui_begin_update = api.ui_begin_dialog_update = take_hint;
    api.ui_end_update = api.ui_end_dialog_update = api.propwin_end = take_hint;
    api.ui_request_redraw = request_redraw;

    api.propwin_create = create_property_window;
    api.propwin_add_slider = add_property_slider;
    api.propwin_set_subtitle = [](TindralHost* host, int window, const char* text) {
        if (Node* subtitle = property_part(host, window, PropertyPart::Subtitle)) {
            subtitle->set_text(or_empty(text));
        }
    };
    api.propwin_begin = [](TindralHost* host, int window) {
        // Empties the rows but keeps the subtitle and the window, so a plugin can refill an open
        // property window by adding its sliders again.
        if (const Node* rows = property_part(host, window, PropertyPart::Rows)) {
            tree(host).clear_children(rows->id);
        }
    };
}

}  // namespace tindral::host
