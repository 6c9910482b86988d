/*
 * Caches the width and the wrapped lines of texts by node id. Each use marks an entry, and
 * begin_frame drops the unmarked ones and clears the marks, so it belongs before a frame's first
 * measurement.
 */
#include "host/desktop/text_layouts.hpp"

namespace tindral::host {

void TextLayouts::begin_frame() {
    std::erase_if(measures_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [id, kept] : measures_) {
        kept.used = false;
    }
}

float TextLayouts::width(const Node& node) {
    Measures& kept = measures(node);
    if (kept.width < 0) {
        kept.width = theme::Pen::of(node.style).width(node.text);
    }
    return kept.width;
}

float TextLayouts::height(const Node& node, float width) {
    return static_cast<float>(lines(node, width).size()) * theme::Pen::of(node.style).line_height();
}

void TextLayouts::write(ImDrawList& list, const Node& node, Rect box) {
    theme::Pen::of(node.style).write(list, box, node.text, lines(node, box.w), node.align);
}

TextLayouts::Measures& TextLayouts::measures(const Node& node) {
    Measures& kept = measures_[node.id];
    // A changed text or style resets width and wrapped_to to -1, as in a new entry, so both are
    // measured again when next asked for.
    if (kept.text_revision != node.text_revision || kept.style != node.style) {
        kept = {.text_revision = node.text_revision, .style = node.style};
    }
    kept.used = true;
    return kept;
}

const std::vector<theme::TextLine>& TextLayouts::lines(const Node& node, float width) {
    Measures& kept = measures(node);
    // One width is kept, so measuring and drawing share the lines only when they ask for exactly
    // the same one.
    if (kept.wrapped_to != width) {
        kept.lines = theme::Pen::of(node.style).wrap(node.text, width);
        kept.wrapped_to = width;
    }
    return kept.lines;
}

}  // namespace tindral::host
