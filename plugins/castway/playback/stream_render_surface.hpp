#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "castway/playback/media_frame.hpp"
#include "media-common/video_render_surface.hpp"
#include "render/textured_quad.hpp"

namespace tindral::plugin::castway {

/// Draws a panel's picture area: video, artwork and plain rectangles, in pixels from the top left
/// corner. It builds its OpenGL objects on first use, and draws nothing while that fails. All but
/// `invalidate` and the destructor need the context current.
class StreamRenderSurface {
public:
    StreamRenderSurface() = default;
    StreamRenderSurface(const StreamRenderSurface&) = delete;
    StreamRenderSurface& operator=(const StreamRenderSurface&) = delete;
    /// Makes no GL call; `release` first.
    ~StreamRenderSurface() { forget_artwork(); }

    /// Needed before a frame can be drawn.
    bool ensure_initialized() { return video_.init(); }

    // Both keep the frame's shape. It may be null, and is uploaded only when `serial` changes.
    void draw_frame(const MediaFrame* frame, std::uint64_t serial, media::Size viewport);
    void draw_frame_in_rect(const MediaFrame* frame, std::uint64_t serial, const media::Rect& rect,
                            media::Size viewport);

    /// `colour` is 0xRRGGBBAA.
    void draw_solid_rect(const media::Rect& rect, std::uint32_t colour, media::Size viewport);

    /// Does nothing when the URL has a texture already.
    void upload_artwork(const std::string& url, const std::uint8_t* rgba, int width, int height);
    /// Fills the rectangle, cropping the image around its centre.
    void draw_artwork(const std::string& url, const media::Rect& rect, media::Size viewport);
    void release_artwork(const std::string& url) { artwork_textures_.erase(url); }
    void release_all_artwork() { artwork_textures_.clear(); }

    /// Deletes every object. The surface can be used again.
    void release();
    /// Forgets every object, for when their context is gone.
    void invalidate();

private:
    struct ArtworkTexture {
        render::GlTexture texture;
        media::Size size;
    };

    bool ensure_artwork_gl();
    void release_artwork_gl();
    void forget_artwork();
    void draw_blended(const render::TexturedQuad::Draw& what);

    media::VideoRenderSurface video_;
    std::optional<render::TexturedQuad> quad_;
    render::GlTexture white_texture_;
    std::unordered_map<std::string, ArtworkTexture> artwork_textures_;
};

}  // namespace tindral::plugin::castway
