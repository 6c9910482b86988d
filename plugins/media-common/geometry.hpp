#pragma once

#include <array>
#include <cstdint>

#include "render/geometry.hpp"

namespace tindral::media {

using render::kWholeTexture;
using render::Rect;
using render::Size;

/// How a stored picture is turned and mirrored to be seen the right way up: where the stored
/// picture's rightward and downward directions point on the screen, with y pointing down.
struct Orientation {
    int right_x = 1;
    int right_y = 0;
    int down_x = 0;
    int down_y = 1;

    bool swaps_sides() const { return right_x == 0; }
    bool operator==(const Orientation&) const = default;
};

/// Of a display matrix of nine numbers, as containers carry it (16.16 fixed point in its first two
/// columns). Upright for a matrix that turns by other than right angles.
Orientation orientation_of(const std::array<std::int32_t, 9>& matrix);

/// The picture's shape on the screen: its stored size stretched by the shape of its samples
/// (width over height), and turned.
Size display_size(Size stored, double sample_aspect, Orientation orientation);

/// The texture coordinates of the target's top left, top right, bottom left and bottom right
/// corners, so that the picture appears turned by `orientation`.
std::array<std::array<float, 2>, 4> oriented_corners(Orientation orientation);

/// The largest rectangle of the picture's shape, centred in `area`; all of it for an empty picture.
Rect letterbox(Size picture, Size area);

/// The largest part of the picture that has the target's shape, around its centre, in texture
/// coordinates.
Rect centre_crop(Size picture, const Rect& target);

}  // namespace tindral::media
