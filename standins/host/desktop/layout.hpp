#pragma once

#include <unordered_map>
#include <vector>

#include "host/core/widget_tree.hpp"
#include "host/desktop/text_layouts.hpp"
#include "host/desktop/theme.hpp"

namespace tindral::host {

struct PlacedNode {
    const Node* node;
    Rect box;
};

/// Decides where the widgets go. Widths are settled first and heights follow from them, so that
/// nothing is cut off: text wraps, and so does a row whose controls do not fit.
///
/// It remembers its measurements, so use one for each frame. Those of texts can outlive it in
/// `texts`.
class Layout {
public:
    /// Between the two sides of a split.
    static constexpr float kDivider = 2 * theme::kGap + 1;

    explicit Layout(const WidgetTree& tree, TextLayouts* texts = nullptr)
        : tree_(tree), texts_(texts != nullptr ? *texts : own_texts_) {}
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    /// The least height that shows all of the node.
    float height(const Node& node, float width);
    /// The height of a container's children, one below the other.
    float stacked_height(const Node& node, float width);

    /// The shown children of a container that was given `box`.
    std::vector<PlacedNode> place(const Node& node, Rect box);

    /// The part of its box that a render surface takes.
    Rect surface_box(const Node& node, Rect box) const;

private:
    struct Demand {
        float least = 0;
        float natural = 0;
        bool wider = false;  ///< it can use spare width
        bool taller = false;
    };

    struct Height {
        float width = -1;
        float height = 0;
    };

    const Demand& demand(const Node& node);
    Demand leaf_demand(const Node& node);
    Demand container_demand(const Node& node);
    float measure_height(const Node& node, float width);
    bool in_scroll_area(const Node& node) const;

    std::vector<PlacedNode> place_column(const Node& node, Rect box);
    std::vector<PlacedNode> place_row(const Node& node, Rect box);
    std::vector<float> share_width(const std::vector<const Node*>& line, float width);
    std::vector<PlacedNode> place_split(const Node& node, Rect box) const;
    std::vector<PlacedNode> place_dock(const Node& node, Rect box);
    const Node* shown_slot(const Node& node, std::size_t index) const;
    float bar_height(const Node* bar, float least, float width);

    const WidgetTree& tree_;
    TextLayouts own_texts_;
    TextLayouts& texts_;
    std::unordered_map<TindralNode, Demand> demands_;
    std::unordered_map<TindralNode, Height> heights_;
};

}  // namespace tindral::host
