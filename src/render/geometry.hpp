/*
 * Sizes in whole units and rectangles in floats; both are empty by default.
 */
#pragma once

namespace tindral::render {

struct Size {
    int width = 0;
    int height = 0;

    bool empty() const { return width < 1 || height < 1; }
    bool operator==(const Size&) const = default;
};

/// Counted from the top left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    // The negated form makes a NaN width or height count as empty too.
    bool empty() const { return !(width > 0 && height > 0); }
};

inline constexpr Rect kWholeTexture{0, 0, 1, 1};

}  // namespace tindral::render
