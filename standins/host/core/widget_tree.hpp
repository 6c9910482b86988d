#pragma once

#include <map>
#include <unordered_map>

#include "base/image.hpp"
#include "host/core/widgets.hpp"

namespace tindral::host {

/// Owns the windows, their nodes and the images of list rows. It never calls a plugin, so a pointer
/// from it is good until the caller does. Ids are never used twice, and a stale one finds nothing.
class WidgetTree {
public:
    /// The most levels of nodes from a root down, so that what walks a tree keeps to its stack.
    static constexpr std::size_t kDeepest = 64;

    /// A child that would nest deeper than `kDeepest` is left out.
    TindralNode add(Owner owner, Node node);
    Node* find(TindralNode node);
    const Node* find(TindralNode node) const;
    /// Ignored when it would give a node two parents, make a loop or nest deeper than `kDeepest`.
    void append(TindralNode parent, TindralNode child);
    void clear_children(TindralNode node);
    std::size_t node_count() const { return nodes_.size(); }

    /// The children that are not hidden; of a stack, only the first of them.
    std::vector<const Node*> shown_children(const Node& node) const;
    /// All that the window shows, in reading order.
    std::vector<const Node*> shown_nodes(const Window& window) const;

    /// The new window has the focus.
    int open(Owner owner, Window window);
    Window* find_window(int window);
    void set_root(int window, TindralNode root);
    void close(int window);
    /// By id, which is the order in which they were opened.
    const std::map<int, Window>& windows() const { return windows_; }
    /// Dialogs, the newest first; then panels, the one last used first.
    std::vector<const Window*> windows_front_to_back() const;
    /// The window whose tree holds the node; 0 for none.
    int window_of(TindralNode node) const;

    /// 0 while no window has the keyboard.
    int focused_window() const { return focused_window_; }
    void focus_window(int window);
    /// The node that has the keyboard, if it is shown.
    const Node* focused_node() const;

    std::uint32_t add_image(Owner owner, Image image);
    const Image* find_image(std::uint32_t image) const;
    void remove_image(std::uint32_t image) { images_.erase(image); }
    std::size_t image_count() const { return images_.size(); }

    void remove_owned_by(Owner owner);

private:
    struct OwnedImage {
        Owner owner;
        Image image;
    };

    TindralNode top_of(TindralNode node) const;
    /// The node and those above it.
    std::size_t levels_above(TindralNode node) const;
    /// The node and the deepest line of those below it.
    std::size_t levels_below(TindralNode node) const;
    bool is_unattached(TindralNode node) const;
    void destroy(TindralNode node);
    void collect_shown(const Node& node, std::vector<const Node*>& shown) const;

    std::unordered_map<TindralNode, Node> nodes_;
    std::map<int, Window> windows_;
    /// Each window's root, so that finding a node's window costs no look at every window.
    std::unordered_map<TindralNode, int> window_of_root_;
    std::map<std::uint32_t, OwnedImage> images_;
    TindralNode last_node_ = 0;
    int last_window_ = 0;
    std::uint32_t last_image_ = 0;
    int focused_window_ = 0;
    std::uint64_t focus_changes_ = 0;
};

}  // namespace tindral::host
