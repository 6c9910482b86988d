/*
 * Works out how a stored picture lands on the screen, without keeping any state. A display matrix
 * becomes an Orientation, which then decides both the displayed size and the texture corners.
 * Letterboxing and cropping share one fitting step with the roles of picture and target exchanged.
 */
#include "media-common/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace tindral::media {
namespace {

Rect to_rect(Size size) {
    return {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
}

// Divides by the shape's sides, so callers turn empty shapes away first. The result is relative to
// the area's corner: 1600x900 in 800x800 gives 800x450 at (0, 175).
Rect fit(const Rect& shape, const Rect& area) {
    const float aspect = shape.width / shape.height;
    const float width = std::min(area.width, area.height * aspect);
    const float height = std::min(area.height, area.width / aspect);
    return {(area.width - width) / 2, (area.height - height) / 2, width, height};
}

}  // namespace

Orientation orientation_of(const std::array<std::int32_t, 9>& matrix) {
    constexpr double kOne = 1 << 16;
    // Snaps to -1, 0 or 1 within 0.01. Anything else becomes 2, which fails both tests below and
    // so gives upright: 46341 / 65536 is about 0.707, hence 2.
    const auto unit = [&](int at) {
        const double value = matrix.at(at) / kOne;
        return std::abs(std::abs(value) - 1) < 0.01 ? static_cast<int>(std::lround(value))
               : std::abs(value) < 0.01             ? 0
                                                    : 2;
    };
    // A point (x, y) of the stored picture is shown at (a x + c y, b x + d y), y pointing down.
    const Orientation turned{unit(0), unit(1), unit(3), unit(4)};
    const bool straight = turned.right_y == 0 && turned.down_x == 0 &&
                          std::abs(turned.right_x) == 1 && std::abs(turned.down_y) == 1;
    const bool across = turned.right_x == 0 && turned.down_y == 0 &&
                        std::abs(turned.right_y) == 1 && std::abs(turned.down_x) == 1;
    return straight || across ? turned : Orientation{};
}

Size display_size(Size stored, double sample_aspect, Orientation orientation) {
    const bool known = std::isfinite(sample_aspect) && sample_aspect > 0;
    const auto width = static_cast<int>(
        std::lround(stored.width * (known ? std::clamp(sample_aspect, 0.01, 100.0) : 1)));
    // Keeps a thin picture visible: 10 wide at an aspect of 0.01 rounds to 0, and is raised to 1.
    const Size shown{std::max(width, stored.width > 0 ? 1 : 0), stored.height};
    return orientation.swaps_sides() ? Size{shown.height, shown.width} : shown;
}

std::array<std::array<float, 2>, 4> oriented_corners(Orientation orientation) {
    // The stored picture's point for each point of the screen: the orientation undone, which for
    // a turn or a mirror is its transpose.
    const auto corner = [&](float right, float down) {
        // Centred first, so that the turn is about the picture's middle. With right (0, 1) and
        // down (-1, 0), the screen's top left reads (0, 1).
        const float x = right - 0.5F;
        const float y = down - 0.5F;
        return std::array{orientation.right_x * x + orientation.right_y * y + 0.5F,
                          orientation.down_x * x + orientation.down_y * y + 0.5F};
    };
    return {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
}

Rect letterbox(Size picture, Size area) {
    return picture.empty() ? to_rect(area) : fit(to_rect(picture), to_rect(area));
}

Rect centre_crop(Size picture, const Rect& target) {
    if (picture.empty() || target.empty()) {
        return kWholeTexture;
    }
    const Rect whole = to_rect(picture);
    const Rect part = fit(target, whole);
    return {part.x / whole.width, part.y / whole.height, part.width / whole.width,
            part.height / whole.height};
}

}  // namespace tindral::media
