#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "sdk/host.hpp"

namespace tindral::sdk {

/// Shorthands that let a widget tree be written in the shape that it has.
class Widgets {
public:
    /// A child of 0 is left out.
    using Children = std::initializer_list<TindralNode>;

    explicit Widgets(const Host& host) : host_(host) {}

    /// Returns the parent.
    TindralNode fill(TindralNode parent, Children children) const;
    TindralNode row(float spacing, Children children) const;
    TindralNode column(float spacing, Children children) const;

    TindralNode label(const std::string& text) const;
    TindralNode title(const std::string& text) const;
    TindralNode note(const std::string& text) const;
    /// Wraps at the width that it is given.
    TindralNode paragraph(const std::string& text, TindralTextStyle style = TINDRAL_TEXT_BODY,
                          TindralTextAlign align = TINDRAL_ALIGN_LEFT) const;
    TindralNode separator() const;

    TindralNode button(const char* label, TindralButtonStyle style, TindralClickFn on_click,
                       void* user) const;
    TindralNode dropdown(std::span<const char* const> options, int selected,
                         TindralSelectFn on_select, void* user) const;

    void show(TindralNode node, bool shown) const;

private:
    Host host_;
};

}  // namespace tindral::sdk
