#pragma once

#include <unordered_map>
#include <vector>

#include "host/core/widgets.hpp"
#include "host/desktop/theme.hpp"

namespace tindral::host {

/// Keeps what the texts of labels and text blocks measure from one frame to the next, so that a
/// frame costs what changed and what is on screen, however much text the windows hold.
class TextLayouts {
public:
    /// Forgets the texts that the frame before did not use.
    void begin_frame();

    /// The width of the text on one line.
    float width(const Node& node);
    float height(const Node& node, float width);
    /// Writes what of the node's text is inside the clip rectangle.
    void write(ImDrawList& list, const Node& node, Rect box);

private:
    struct Measures {
        std::uint64_t text_revision = 0;
        int style = 0;
        float width = -1;
        float wrapped_to = -1;
        std::vector<theme::TextLine> lines;
        bool used = true;
    };

    Measures& measures(const Node& node);
    const std::vector<theme::TextLine>& lines(const Node& node, float width);

    std::unordered_map<TindralNode, Measures> measures_;
};

}  // namespace tindral::host
