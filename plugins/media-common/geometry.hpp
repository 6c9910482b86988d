#pragma once

namespace tindral::media {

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

    bool empty() const { return !(width > 0 && height > 0); }
};

inline constexpr Rect kWholeTexture{0, 0, 1, 1};

/// The largest rectangle of the picture's shape, centred in `area`; all of it for an empty picture.
Rect letterbox(Size picture, Size area);

/// The largest part of the picture that has the target's shape, around its centre, in texture
/// coordinates.
Rect centre_crop(Size picture, const Rect& target);

}  // namespace tindral::media
