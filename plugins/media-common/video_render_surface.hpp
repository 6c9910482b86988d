#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "media-common/geometry.hpp"
#include "render/picture_quad.hpp"

namespace tindral::media {

struct DrawParams {
    int viewport_width = 0;
    int viewport_height = 0;
    int frame_width = 0;  ///< as stored
    int frame_height = 0;
    bool stretch = false;      ///< fill the viewport, whatever the frame's shape
    double sample_aspect = 1;  ///< the width of a sample over its height
    Orientation orientation{};
};

/// Draws video frames into the current viewport, and books its objects in the GL object registry.
/// All but `invalidate` and the destructor need the OpenGL context current.
class VideoRenderSurface {
public:
    VideoRenderSurface() = default;
    VideoRenderSurface(const VideoRenderSurface&) = delete;
    VideoRenderSurface& operator=(const VideoRenderSurface&) = delete;
    /// Makes no GL call: what was not released is logged as leaked.
    ~VideoRenderSurface();

    /// May be called again, after a success or a failure.
    bool init();
    bool initialized() const { return quad_.has_value(); }

    /// Takes tightly packed RGBA rows, top row first. Skips a frame whose serial and size it holds
    /// already, unless the serial is 0.
    void upload_frame(const std::uint8_t* rgba, int width, int height, std::uint64_t serial);
    /// The same for a picture in any layout; planes are converted to RGB as they are drawn. A
    /// picture larger than the GPU takes is shrunk to fit; one that the GPU cannot hold is not
    /// drawn, and that is logged once for its size.
    void upload_picture(const render::Picture& picture, std::uint64_t serial);

    void draw(const DrawParams& params);

    void release();

    /// Forgets the objects, for when their context is gone.
    void invalidate();

private:
    void release_textures();
    void report_dead_objects() const;
    const render::Picture& within_limit(const render::Picture& picture);

    std::optional<render::PictureQuad> quad_;
    render::PictureTextures textures_;
    std::uint64_t last_serial_ = 0;
    Size last_size_{};
    int largest_texture_ = 0;
    /// A shrunk copy of a picture that was too large, in memory of its own.
    std::array<std::vector<std::uint8_t>, 3> shrunk_planes_;
    render::Picture shrunk_;
    /// The size of the picture last logged as too large, or that the GPU refused.
    Size refused_{};
};

}  // namespace tindral::media
