#include "sdk/widgets.hpp"

namespace tindral::sdk {

TindralNode Widgets::fill(TindralNode parent, Children children) const {
    for (const TindralNode child : children) {
        if (child != 0) {
            host_.ui_append_child(parent, child);
        }
    }
    return parent;
}

TindralNode Widgets::row(float spacing, Children children) const {
    return fill(host_.ui_create_row(spacing), children);
}

TindralNode Widgets::column(float spacing, Children children) const {
    return fill(host_.ui_create_column(spacing), children);
}

TindralNode Widgets::label(const std::string& text) const {
    return host_.ui_create_label(text, TINDRAL_TEXT_NORMAL);
}

TindralNode Widgets::title(const std::string& text) const {
    return host_.ui_create_label(text, TINDRAL_TEXT_TITLE);
}

TindralNode Widgets::note(const std::string& text) const {
    return host_.ui_create_label(text, TINDRAL_TEXT_MUTED);
}

TindralNode Widgets::paragraph(const std::string& text, TindralTextStyle style,
                               TindralTextAlign align) const {
    return host_.ui_create_text_block(text, style, align);
}

TindralNode Widgets::separator() const {
    return host_.ui_create_separator();
}

TindralNode Widgets::button(const char* label, TindralButtonStyle style, TindralClickFn on_click,
                            void* user) const {
    const TindralNode node = host_.ui_create_button(label, style);
    host_.ui_on_click(node, on_click, user);
    return node;
}

TindralNode Widgets::dropdown(std::span<const char* const> options, int selected,
                              TindralSelectFn on_select, void* user) const {
    const TindralNode node = host_.ui_create_dropdown();
    host_.ui_set_options(node, options.data(), static_cast<int>(options.size()));
    host_.ui_set_selected(node, selected);
    host_.ui_on_select(node, on_select, user);
    return node;
}

void Widgets::show(TindralNode node, bool shown) const {
    host_.ui_set_flags(node, shown ? TINDRAL_NODE_SHOWN : TINDRAL_NODE_HIDDEN);
}

}  // namespace tindral::sdk
