#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/core/host_core.hpp"
#include "host/desktop/field_editor.hpp"
#include "host/desktop/layout.hpp"
#include "host/desktop/text_layouts.hpp"
#include "host/desktop/textures.hpp"

namespace tindral::host {

/// Draws widget trees into the current ImGui window. What the user does to them is held back until
/// `end_frame`, because a plugin's callback may change the tree that is being walked.
class WidgetView {
public:
    explicit WidgetView(HostCore& core) : core_(core), textures_(core.widgets) {}

    void begin_frame();
    /// Lets the plugins react and draw their surfaces. False when no surface is shown.
    bool end_frame();

    void draw(const Window& window, Rect box);
    /// The least height that shows all of the window's content.
    float height(const Window& window, float width);

    /// Runs `reaction` at the end of the frame.
    void later(std::function<void()> reaction) { reactions_.push_back(std::move(reaction)); }

    bool ready_for_keys() const { return !fields_.is_taking_focus(); }

private:
    void draw_node(const Node& node, Rect box);
    void draw_children(const Node& node, Rect box);
    void draw_scroll(const Node& node, Rect box);
    void draw_split(const Node& node, Rect box);
    void draw_dock(const Node& node, Rect box);
    void draw_separator(const Node& node, Rect box) const;
    void draw_button(const Node& node, Rect box);
    void draw_toggle(const Node& node, Rect box);
    void draw_slider(const Node& node, Rect box);
    void draw_dropdown(const Node& node, Rect box);
    void draw_rows(const Node& node, Rect box);
    void draw_field(const Node& node, Rect box);
    /// True while the pointer is over it.
    bool click_area(const Node& node, Rect box);

    HostCore& core_;
    Textures textures_;
    FieldEditor fields_;
    TextLayouts texts_;
    std::optional<Layout> layout_;
    std::vector<std::function<void()>> reactions_;
    const Node* focused_ = nullptr;
    TindralNode last_focused_ = 0;
};

}  // namespace tindral::host
