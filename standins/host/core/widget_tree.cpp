/*
 * Holds all nodes in one map and links them by id in both directions, with 0 for no node. A tree
 * belongs to a window once its top node is that window's root, and `window_of_root_` leads back
 * from there to the window. `add`, `append` and `set_root` take only nodes that are neither a
 * child nor a root yet, and the first two also limit the depth, so the walks up and down end. Each
 * `focus_window` stamps its window from a rising counter, which decides the order of panels and
 * who gets the focus after a close.
 */
#include "host/core/widget_tree.hpp"

#include <algorithm>
#include <utility>

namespace tindral::host {

TindralNode WidgetTree::add(Owner owner, Node node) {
    node.id = ++last_node_;
    node.owner = owner;
    for (TindralNode& child : node.children) {
        // The new node adds a level, so a child of 63 levels fits and one of 64 does not. A
        // refused child, or one listed a second time, becomes 0 and is not removed, which keeps
        // the others in their places for a split or dock layout.
        if (is_unattached(child) && levels_below(child) < kDeepest) {
            find(child)->parent = node.id;
        } else {
            child = 0;
        }
    }
    nodes_.emplace(last_node_, std::move(node));
    return last_node_;
}

Node* WidgetTree::find(TindralNode node) {
    const auto found = nodes_.find(node);
    return found != nodes_.end() ? &found->second : nullptr;
}

const Node* WidgetTree::find(TindralNode node) const {
    const auto found = nodes_.find(node);
    return found != nodes_.end() ? &found->second : nullptr;
}

void WidgetTree::append(TindralNode parent, TindralNode child) {
    // A child without a parent can only close a loop if it is the top of the parent's own tree. As
    // for depth, a parent on level 3 takes a child of 61 levels but not one of 62.
    if (find(parent) != nullptr && is_unattached(child) && top_of(parent) != child &&
        levels_above(parent) + levels_below(child) <= kDeepest) {
        find(parent)->children.push_back(child);
        find(child)->parent = parent;
    }
}

void WidgetTree::clear_children(TindralNode node) {
    if (Node* parent = find(node)) {
        for (const TindralNode child : std::exchange(parent->children, {})) {
            destroy(child);
        }
    }
}

std::vector<const Node*> WidgetTree::shown_children(const Node& node) const {
    std::vector<const Node*> shown;
    for (const TindralNode id : node.children) {
        const Node* child = find(id);
        if (child != nullptr && !child->hidden && (node.kind != NodeKind::Stack || shown.empty())) {
            shown.push_back(child);
        }
    }
    return shown;
}

std::vector<const Node*> WidgetTree::shown_nodes(const Window& window) const {
    std::vector<const Node*> shown;
    if (const Node* root = find(window.root); root != nullptr && !root->hidden) {
        collect_shown(*root, shown);
    }
    return shown;
}

int WidgetTree::open(Owner owner, Window window) {
    window.id = ++last_window_;
    window.owner = owner;
    if (window.root != 0) {
        window_of_root_[window.root] = window.id;
    }
    windows_.emplace(last_window_, std::move(window));
    focus_window(last_window_);
    return last_window_;
}

Window* WidgetTree::find_window(int window) {
    const auto found = windows_.find(window);
    return found != windows_.end() ? &found->second : nullptr;
}

void WidgetTree::set_root(int window, TindralNode root) {
    // A root in use, even this window's own, is refused, so the new root can never be the old one
    // destroyed below.
    if (Window* found = find_window(window); found != nullptr && is_unattached(root)) {
        const TindralNode old_root = std::exchange(found->root, root);
        window_of_root_.erase(old_root);
        if (root != 0) {
            window_of_root_[root] = window;
        }
        destroy(old_root);
    }
}

void WidgetTree::close(int window) {
    // Taken out of the map first, so that the search for the next focus cannot find it.
    const auto closed = windows_.extract(window);
    if (!closed) {
        return;
    }
    window_of_root_.erase(closed.mapped().root);
    destroy(closed.mapped().root);
    if (focused_window_ == window) {
        const auto last_used = std::ranges::max_element(
            windows_, {}, [](const auto& entry) { return entry.second.raised_at; });
        focus_window(last_used != windows_.end() ? last_used->first : 0);
    }
}

std::vector<const Window*> WidgetTree::windows_front_to_back() const {
    std::vector<const Window*> order;
    order.reserve(windows_.size());
    for (const auto& [id, window] : windows_) {
        order.push_back(&window);
    }
    // Larger keys come first, and window ids start at 1. Dialogs 3 and 5 and panels raised at 8
    // and 9 give (5, 0), (3, 0), (0, 9), (0, 8).
    std::ranges::sort(order, std::greater{}, [](const Window* window) {
        return window->is_panel() ? std::pair(0, window->raised_at)
                                  : std::pair(window->id, std::uint64_t{0});
    });
    return order;
}

int WidgetTree::window_of(TindralNode node) const {
    const auto found = window_of_root_.find(top_of(node));
    return found != window_of_root_.end() ? found->second : 0;
}

void WidgetTree::focus_window(int window) {
    Window* found = find_window(window);
    focused_window_ = found != nullptr ? window : 0;
    if (found != nullptr) {
        found->raised_at = ++focus_changes_;
    }
}

const Node* WidgetTree::focused_node() const {
    const auto window = windows_.find(focused_window_);
    if (window == windows_.end()) {
        return nullptr;
    }
    const Node* focused = find(window->second.focused_node);
    // A hidden node hides all below it, so one hidden ancestor is enough to give no focus.
    for (const Node* node = focused; node != nullptr; node = find(node->parent)) {
        if (node->hidden) {
            return nullptr;
        }
    }
    return focused;
}

std::uint32_t WidgetTree::add_image(Owner owner, Image image) {
    images_.emplace(++last_image_, OwnedImage{owner, std::move(image)});
    return last_image_;
}

const Image* WidgetTree::find_image(std::uint32_t image) const {
    const auto found = images_.find(image);
    return found != images_.end() ? &found->second.image : nullptr;
}

void WidgetTree::remove_owned_by(Owner owner) {
    // The pointers in this list stay good while other windows close, because a map's remaining
    // entries do not move. Closing also destroys each window's tree and hands the focus on; the
    // sweep below takes the owner's remaining nodes and its images.
    for (const Window* window : windows_front_to_back()) {
        if (window->owner == owner) {
            close(window->id);
        }
    }
    const auto owned = [&](const auto& entry) { return entry.second.owner == owner; };
    std::erase_if(nodes_, owned);
    std::erase_if(images_, owned);
}

std::size_t WidgetTree::levels_above(TindralNode node) const {
    std::size_t levels = 0;
    for (const Node* above = find(node); above != nullptr; above = find(above->parent)) {
        ++levels;
    }
    return levels;
}

std::size_t WidgetTree::levels_below(TindralNode node) const {
    const Node* found = find(node);
    if (found == nullptr) {
        return 0;
    }
    std::size_t deepest = 0;
    for (const TindralNode child : found->children) {
        deepest = std::max(deepest, levels_below(child));
    }
    return deepest + 1;
}

TindralNode WidgetTree::top_of(TindralNode node) const {
    TindralNode top = 0;
    for (const Node* above = find(node); above != nullptr; above = find(above->parent)) {
        top = above->id;
    }
    return top;
}

bool WidgetTree::is_unattached(TindralNode node) const {
    const Node* found = find(node);
    // A window's root has no parent either, hence the second test.
    return found != nullptr && found->parent == 0 && window_of(node) == 0;
}

void WidgetTree::destroy(TindralNode node) {
    // Children go first, while the node still lists them. The entry in `window_of_root_` is the
    // caller's to remove.
    clear_children(node);
    nodes_.erase(node);
}

void WidgetTree::collect_shown(const Node& node, std::vector<const Node*>& shown) const {
    shown.push_back(&node);
    for (const Node* child : shown_children(node)) {
        collect_shown(*child, shown);
    }
}

}  // namespace tindral::host
