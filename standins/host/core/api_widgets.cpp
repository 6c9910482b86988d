/*
 * Fills in the ui_ entries, which build and change nodes in the widgets of the caller's core. The
 * create entries describe a Node and pass it to add, which returns the id that later calls use.
 * Most of those later calls go through change, which finds the node and applies a small function
 * to it. Event entries use set_callback to wrap a C callback and its user pointer into a slot of
 * the node.
 */
#include <algorithm>

#include "host/core/api.hpp"

namespace tindral::host {
namespace {

using Kind = NodeKind;

TindralNode add(TindralHost* host, Node node) {
    return core(host).widgets.add(host, std::move(node));
}

// The kind is a template parameter because the table holds plain function pointers: each instance
// is a function of its own with exactly the signature of its entry. The three templates after this
// one work the same way.
template <Kind Plain>
TindralNode add_plain(TindralHost* host) {
    return add(host, {.kind = Plain});
}

template <Kind Spaced>
TindralNode add_spaced(TindralHost* host, float spacing) {
    return add(host, {.kind = Spaced, .spacing = spacing});
}

template <Kind Sized>
TindralNode add_sized(TindralHost* host, float width, float height) {
    return add(host, {.kind = Sized, .width = width, .height = height});
}

template <Kind Styled>
TindralNode add_styled(TindralHost* host, const char* text, int style) {
    return add(host, {.kind = Styled, .text = or_empty(text), .style = style});
}

template <class Change>
void change(TindralHost* host, TindralNode id, Change apply) {
    // An id without a node is ignored, so a plugin may still use one whose node is gone. The
    // change runs before this returns, which is why callers can capture their arguments by
    // reference.
    if (Node* node = core(host).widgets.find(id)) {
        apply(*node);
    }
}

void add_container_operations(TindralHostApi& api) {
    api.ui_create_row = add_spaced<Kind::Row>;
    api.ui_create_column = add_spaced<Kind::Column>;
    // A group is a column whose spacing stays at the default of Node; there is no kind of its own
    // for it.
    api.ui_create_group = add_plain<Kind::Column>;
    api.ui_create_stack = add_plain<Kind::Stack>;
    api.ui_create_scroll = add_plain<Kind::Scroll>;
    api.ui_create_clickable = add_plain<Kind::Clickable>;
    api.ui_create_sized_box = add_sized<Kind::SizedBox>;
    api.ui_create_inset_box = [](TindralHost* host, float top, float right, float bottom,
                                 float left) {
        return add(host, {.kind = Kind::InsetBox, .insets = {top, right, bottom, left}});
    };
    api.ui_create_card = [](TindralHost* host, float padding, float radius, float border) {
        return add(host, {.kind = Kind::Card,
                          .insets = {padding, padding, padding, padding},
                          .radius = radius,
                          .border = border});
    };
    api.ui_create_split = [](TindralHost* host, TindralNode left, TindralNode right,
                             float min_width, float width, float max_width) {
        // The range takes the current value third, as for the slider, while the arguments have it
        // in the middle: 100, 250, 400 become {100, 400, 250}.
        return add(host, {.kind = Kind::Split,
                          .range = {min_width, max_width, width},
                          .children = {left, right}});
    };
    api.ui_create_dock_layout = [](TindralHost* host, TindralNode header, TindralNode body,
                                   TindralNode footer, float header_height, float footer_height) {
        // The top and bottom insets carry the heights of header and footer, and the children are
        // told apart by their order alone.
        return add(host, {.kind = Kind::DockLayout,
                          .insets = {.top = header_height, .bottom = footer_height},
                          .children = {header, body, footer}});
    };
    api.ui_append_child = [](TindralHost* host, TindralNode parent, TindralNode child) {
        core(host).widgets.append(parent, child);
    };
    api.ui_clear_children = [](TindralHost* host, TindralNode node) {
        core(host).widgets.clear_children(node);
    };
}

void add_leaf_operations(TindralHostApi& api) {
    api.ui_create_label = add_styled<Kind::Label>;
    api.ui_create_button = add_styled<Kind::Button>;
    api.ui_create_dropdown = add_plain<Kind::Dropdown>;
    api.ui_create_list = add_plain<Kind::List>;
    api.ui_create_separator = add_plain<Kind::Separator>;
    api.ui_create_spacer = add_spaced<Kind::Spacer>;
    api.ui_create_render_surface = add_sized<Kind::Surface>;
    api.ui_create_text_block = [](TindralHost* host, const char* text, int style, int align) {
        return add(
            host,
            {.kind = Kind::TextBlock, .text = or_empty(text), .style = style, .align = align});
    };
    api.ui_create_toggle = [](TindralHost* host, const char* label, int checked) {
        return add(host, {.kind = Kind::Toggle, .text = or_empty(label), .checked = checked != 0});
    };
    api.ui_create_slider = [](TindralHost* host, float min, float max, float value, float step) {
        return add(host, {.kind = Kind::Slider, .range = {min, max, value, step}});
    };
    api.ui_create_text_input = [](TindralHost* host, const char* placeholder) {
        return add(host, {.kind = Kind::TextInput, .placeholder = or_empty(placeholder)});
    };
    api.ui_create_text_area = [](TindralHost* host, const char* placeholder, int rows) {
        // Zero or negative rows still give a field of one line.
        return add(host, {.kind = Kind::TextArea,
                          .placeholder = or_empty(placeholder),
                          .lines = std::max(rows, 1)});
    };
}

int get_text(TindralHost* host, TindralNode id, char* buffer, int size) {
    // Without room for even the terminating null, the buffer is left untouched.
    if (span_of(buffer, size).empty()) {
        return 0;
    }
    const Node* node = core(host).widgets.find(id);
    // One byte is kept for the terminating null, so a size of 5 gives at most 4 bytes of text. An
    // unknown id yields an empty text.
    const std::string_view text = node != nullptr ? sdk::cut_utf8(node->text, size - 1) : "";
    // copy returns the number of bytes written, which is where the terminating null belongs. The
    // returned length leaves that null out and is the length after the cut.
    buffer[text.copy(buffer, text.size())] = '\0';
    return static_cast<int>(text.size());
}

void select_row(Node& node, int index) {
    // -1 stands for no selection. With three rows, an index of 7 therefore clears the selection
    // instead of keeping the old one.
    node.selected = node.has_row(index) ? index : -1;
}

template <class Item, class Convert>
void set_rows(TindralHost* host, TindralNode id, std::span<Item> items, Convert to_row) {
    change(host, id, [&](Node& node) {
        // The resize has to come first, because transform writes over existing elements and adds
        // none.
        node.rows.resize(items.size());
        std::ranges::transform(items, node.rows.begin(), to_row);
        // The new rows may be fewer, so the old index is checked again: 4 becomes -1 when three
        // rows are left, while 1 stays, whatever that row now shows.
        select_row(node, node.selected);
    });
}

std::uint32_t upload_image(TindralHost* host, const std::uint8_t* pixels, int width, int height) {
    if (pixels == nullptr || width < 1 || height < 1) {
        return 0;
    }
    // Starting with a size_t keeps the whole product in that type; as int, 50000 × 50000 would
    // already overflow. The caller must supply this many bytes.
    const std::size_t bytes = std::size_t{Image::kChannels} * width * height;
    return core(host).widgets.add_image(host, {width, height, {pixels, pixels + bytes}});
}

void add_content_operations(TindralHostApi& api) {
    api.ui_get_text = get_text;
    api.ui_set_max_length = [](TindralHost* host, TindralNode id, int bytes) {
        change(host, id, [&](Node& node) {
            // The sign is checked before the cast, since a negative count would turn into a huge
            // size and end up at the upper limit instead of the default.
            node.max_length = bytes > 0 ? std::min(static_cast<std::size_t>(bytes), kLongestField)
                                        : kDefaultFieldLength;
        });
    };
    api.ui_set_text = [](TindralHost* host, TindralNode id, const char* text) {
        change(host, id, [&](Node& node) { node.set_text(or_empty(text)); });
    };
    api.ui_set_flags = [](TindralHost* host, TindralNode id, int flags) {
        // Only the hidden bit is read, so flags without it show the node again.
        change(host, id, [&](Node& node) { node.hidden = (flags & TINDRAL_NODE_HIDDEN) != 0; });
    };
    api.ui_set_checked = [](TindralHost* host, TindralNode id, int checked) {
        change(host, id, [&](Node& node) { node.checked = checked != 0; });
    };
    api.ui_set_value = [](TindralHost* host, TindralNode id, float value) {
        change(host, id, [&](Node& node) { node.range.value = value; });
    };
    api.ui_set_options = [](TindralHost* host, TindralNode id, const char* const* options,
                            int count) {
        set_rows(host, id, span_of(options, count),
                 [](const char* option) { return ListRow{or_empty(option)}; });
    };
    api.ui_set_list_items = [](TindralHost* host, TindralNode id, const TindralListItem* items,
                               int count) {
        set_rows(host, id, span_of(items, count), [](const TindralListItem& item) {
            return ListRow{or_empty(item.label), or_empty(item.detail), or_empty(item.badge),
                           item.image, item.enabled != 0};
        });
    };
    api.ui_set_selected = [](TindralHost* host, TindralNode id, int index) {
        change(host, id, [&](Node& node) { select_row(node, index); });
    };
    // Copies the pointer assigned just above, so it must stay after that assignment.
    api.ui_set_list_selection = api.ui_set_selected;
    api.ui_set_list_mode = [](TindralHost* host, TindralNode id, int mode) {
        change(host, id, [&](Node& node) { node.detailed = mode == TINDRAL_LIST_DETAILED; });
    };
    api.ui_scroll_to_end = [](TindralHost* host, TindralNode id) {
        change(host, id, [](Node& node) { node.scroll_to_end = true; });
    };
    api.ui_upload_image_rgba = upload_image;
    api.ui_release_image = [](TindralHost* host, std::uint32_t image) {
        core(host).widgets.remove_image(image);
    };
}

// Slot names the member of Node to fill, and Callback is deduced from the entry that the instance
// is assigned to.
template <auto Slot, class Callback>
void set_callback(TindralHost* host, TindralNode id, Callback callback, void* user) {
    change(host, id, [&](Node& node) {
        // Clearing first means that a null callback removes the earlier handler.
        node.*Slot = nullptr;
        if (callback != nullptr) {
            // The user pointer goes last, after whatever the slot is called with: a call with (a,
            // b) becomes callback(a, b, user). Both pointers are captured by value, because the
            // handler outlives this call.
            node.*Slot = [=](auto... arguments) { callback(arguments..., user); };
        }
    });
}

}  // namespace

void add_widget_operations(TindralHostApi& api) {
    add_container_operations(api);
    add_leaf_operations(api);
    add_content_operations(api);

    api.ui_on_click = set_callback<&Node::on_click>;
    api.ui_on_toggle = set_callback<&Node::on_toggle>;
    api.ui_on_value_change = set_callback<&Node::on_value_change>;
    api.ui_on_text_change = set_callback<&Node::on_text_change>;
    api.ui_on_select = set_callback<&Node::on_select>;
    api.ui_on_activate = set_callback<&Node::on_activate>;
    api.ui_on_render = set_callback<&Node::on_render>;
    api.ui_on_render_release = set_callback<&Node::on_render_release>;
}

}  // namespace tindral::host
