// A video picture as the GPU takes it: RGBA, or luma and chroma planes that the shader converts.
#pragma once

#include <array>
#include <cstdint>

#include "render/geometry.hpp"

namespace tindral::render {

enum class PlaneLayout : std::uint8_t {
    Rgba,         ///< one plane of four 8-bit channels
    ThreePlanes,  ///< luma, then blue-difference, then red-difference
    TwoPlanes,    ///< luma, then both differences interleaved, blue first
};

enum class ColourMatrix : std::uint8_t { Bt601, Bt709, Bt2020 };

/// Limited range puts 8-bit black at 16 and white at 235; full range uses all codes.
enum class ColourRange : std::uint8_t { Limited, Full };

struct Plane {
    const std::uint8_t* data = nullptr;
    int stride = 0;  ///< bytes from one row to the next; a whole number of samples
};

struct Picture {
    PlaneLayout layout = PlaneLayout::Rgba;
    Size size;
    /// Significant bits of a sample: 8, or up to 16 held in the low bits of 16-bit words.
    int bits = 8;
    /// How many luma samples share one chroma sample across and down, as a power of two.
    int chroma_shift_x = 1;
    int chroma_shift_y = 1;
    ColourMatrix matrix = ColourMatrix::Bt709;
    ColourRange range = ColourRange::Limited;
    std::array<Plane, 3> planes{};
};

int plane_count(PlaneLayout layout);
/// Samples per pixel of a plane.
int plane_channels(PlaneLayout layout, int plane);
/// Chroma planes round up, so that an odd edge keeps its samples.
Size plane_size(const Picture& picture, int plane);

}  // namespace tindral::render
