#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/core/actions.hpp"
#include "host/core/widget_tree.hpp"

namespace tindral::host {

/// What a user does to widgets, whether by mouse, keyboard or script. Each operation moves the
/// focus, changes the node and then tells its plugin, which may change anything in turn. A node
/// that is gone is ignored.
class UserInput {
public:
    using Reporter = std::function<void(const std::string& problem)>;

    /// The reporter hears of text that was cut to fit its field.
    UserInput(WidgetTree& tree, const Actions& actions, Reporter report)
        : tree_(tree), actions_(actions), report_(std::move(report)) {}

    void focus(TindralNode node);
    /// Presses a button or clickable, or flips a toggle.
    void click(TindralNode node);
    void slide(TindralNode node, float value);
    /// Cuts the text to what the field holds.
    void edit(TindralNode node, const std::string& text);
    void select(TindralNode node, int index);
    void activate(TindralNode node);

    /// False when the panel takes no files.
    bool drop(int panel, const std::vector<std::string>& paths);
    void close(int window);

    /// Offers a key to the bound actions, the focused panel's handler and the focused widget, in
    /// that order. False when none used it; editing a field is left to whoever draws it.
    bool key(const KeyEvent& event);

    /// Tells the panels concerned if the focus has moved since the last call.
    void announce_focus();

private:
    Node* touch(TindralNode node);
    bool window_key(const KeyEvent& event);
    bool widget_key(const Node& node, int key);
    bool step_selection(const Node& node, int key);
    void cycle_focus(const Window& window, bool backwards);

    WidgetTree& tree_;
    const Actions& actions_;
    Reporter report_;
    int announced_window_ = 0;
};

}  // namespace tindral::host
