// Shorthands that let a widget tree be written in the shape that it has.
#pragma once

#include <initializer_list>
#include <string>

#include "sdk/host.hpp"

namespace tindral::plugin::parley {

class Widgets {
public:
    /// A child of 0 is left out.
    using Children = std::initializer_list<TindralNode>;

    explicit Widgets(const sdk::Host& host) : host_(host) {}

    /// Returns the parent.
    TindralNode fill(TindralNode parent, Children children) const;
    TindralNode row(float spacing, Children children) const;
    TindralNode column(float spacing, Children children) const;

    TindralNode title(const std::string& text) const;
    TindralNode note(const std::string& text) const;
    TindralNode paragraph(const std::string& text, TindralTextStyle style = TINDRAL_TEXT_BODY,
                          TindralTextAlign align = TINDRAL_ALIGN_LEFT) const;
    TindralNode button(const char* label, TindralButtonStyle style, TindralClickFn on_click,
                       void* user) const;

    void show(TindralNode node, bool shown) const;

private:
    sdk::Host host_;
};

/// A dialog's window, which the user may close at any time.
class DialogWindow {
public:
    explicit DialogWindow(const sdk::Host& host) : host_(host) {}

    bool is_open() const { return id_ >= 0 && host_.ui_dialog_is_open(id_) != 0; }

    /// Unless it is open already, opens it around the tree that `build` returns.
    template <class Build>
    void open(const char* title, int width, int height, Build build) {
        if (is_open()) {
            return;
        }
        id_ = host_.ui_create_dialog(title, width, height, TINDRAL_WINDOW_FIXED);
        update([&] { host_.ui_set_dialog_root(id_, build()); });
    }

    /// Lets the user see all that `change` does at once.
    template <class Change>
    void update(Change change) {
        if (id_ >= 0) {
            host_.ui_begin_dialog_update(id_);
            change();
            host_.ui_end_dialog_update(id_);
        }
    }

    void close();

private:
    sdk::Host host_;
    int id_ = -1;
};

}  // namespace tindral::plugin::parley
