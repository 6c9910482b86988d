#pragma once

#include <cstdint>
#include <optional>

#include "media-common/geometry.hpp"
#include "render/picture_quad.hpp"

namespace tindral::media {

struct DrawParams {
    int viewport_width = 0;
    int viewport_height = 0;
    int frame_width = 0;
    int frame_height = 0;
    bool stretch = false;  ///< fill the viewport, whatever the frame's shape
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
    /// The same for a picture in any layout; planes are converted to RGB as they are drawn.
    void upload_picture(const render::Picture& picture, std::uint64_t serial);

    void draw(const DrawParams& params);

    void release();

    /// Forgets the objects, for when their context is gone.
    void invalidate();

private:
    void release_textures();
    void report_dead_objects() const;

    std::optional<render::PictureQuad> quad_;
    render::PictureTextures textures_;
    std::uint64_t last_serial_ = 0;
};

}  // namespace tindral::media
