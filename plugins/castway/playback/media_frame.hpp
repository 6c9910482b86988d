#pragma once

#include <cstdint>
#include <vector>

#include "base/av.hpp"
#include "media-common/geometry.hpp"
#include "render/picture.hpp"

namespace tindral::plugin {

/// One picture, in the decoder's own planes when the GPU can convert them, or else in RGBA.
struct MediaFrame {
    std::vector<std::uint8_t> rgba;  ///< top row first, without padding; empty with `planes`
    double pts = 0;                  ///< seconds from the start of the input
    std::int32_t width = 0;
    std::int32_t height = 0;
    double sample_aspect = 1;          ///< the width of a sample over its height
    media::Orientation orientation{};  ///< how the picture is turned to be seen upright
    av::Frame planes{};                ///< a reference to the decoder's frame, or null

    bool has_picture() const { return !rgba.empty() || planes != nullptr; }
    /// What the picture holds on to.
    std::size_t bytes() const;
    /// Hands the decoder's frame back to the decoder's pool.
    void release_planes() { planes.reset(); }
    /// Gives the planes memory of their own in place of the decoder's, so that the decoder can go.
    /// False, and no picture, when there is no memory for it.
    bool detach_planes();
};

/// How the GPU is to read the picture: null planes without one.
render::Picture picture_of(const MediaFrame& frame);

}  // namespace tindral::plugin
