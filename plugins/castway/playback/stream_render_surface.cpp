/*
 * Video goes through `video_`; artwork and plain rectangles go through one blended quad, with
 * textures kept by URL or a white pixel that is tinted. The quad and the white pixel are built
 * together on first use. Artwork enters the map only once they exist and leaves it before they do,
 * so `draw_artwork` need not check for them. `release` deletes the OpenGL objects, whereas
 * `forget_artwork` lets go of the handles first, so that nothing is left to delete.
 */
#include "castway/playback/stream_render_surface.hpp"

#include <array>

#include "render/texture.hpp"

namespace tindral::plugin::castway {
namespace {

/// Turns an OpenGL capability on or off for a scope.
class ScopedCapability {
public:
    // The old setting is read in the initialisers, before the body changes it.
    ScopedCapability(GLenum capability, bool on)
        : capability_(capability), was_on_(glIsEnabled(capability) == GL_TRUE) {
        set(on);
    }
    // A copy would restore the setting a second time, possibly after others had changed it.
    ScopedCapability(const ScopedCapability&) = delete;
    ScopedCapability& operator=(const ScopedCapability&) = delete;
    ~ScopedCapability() { set(was_on_); }

private:
    void set(bool on) const { (on ? glEnable : glDisable)(capability_); }

    GLenum capability_;
    bool was_on_;
};

/// x and y from the bottom left corner, then the width and the height.
using Box = std::array<GLint, 4>;

/// Confines drawing to a box for a scope.
class ScopedClip {
public:
    // OpenGL reports both boxes as x, y, width and height, the order in which glViewport and
    // glScissor take them, so each array can be passed on unchanged.
    explicit ScopedClip(const Box& box) {
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        glGetIntegerv(GL_SCISSOR_BOX, scissor_.data());
        std::apply(glViewport, box);
        std::apply(glScissor, box);
    }
    ~ScopedClip() {
        std::apply(glViewport, viewport_);
        std::apply(glScissor, scissor_);
    }

private:
    // As a member it is switched on before the constructor's body runs and restored after the
    // destructor's body. The viewport only places and scales the drawing; the scissor test is what
    // cuts off a clear as well.
    ScopedCapability scissor_test_{GL_SCISSOR_TEST, true};
    Box viewport_{};
    Box scissor_{};
};

render::GlTexture upload(const std::uint8_t* rgba, int width, int height) {
    render::GlTexture texture = render::make_rgba_texture(width, height, rgba);
    // With nothing bound, later calls on GL_TEXTURE_2D cannot change this texture by accident.
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

void StreamRenderSurface::draw_frame(const MediaFrame* frame, std::uint64_t serial,
                                     media::Size viewport) {
    if (frame == nullptr || !frame->has_picture() || frame->width < 1 || frame->height < 1) {
        return;
    }
    video_.upload_picture(picture_of(*frame), serial);
    video_.draw({.viewport_width = viewport.width,
                 .viewport_height = viewport.height,
                 .frame_width = frame->width,
                 .frame_height = frame->height,
                 .sample_aspect = frame->sample_aspect,
                 .orientation = frame->orientation});
}

void StreamRenderSurface::draw_frame_in_rect(const MediaFrame* frame, std::uint64_t serial,
                                             const media::Rect& rect, media::Size viewport) {
    if (rect.empty()) {
        return;
    }
    const media::Size size{static_cast<int>(rect.width), static_cast<int>(rect.height)};
    // OpenGL counts from the bottom: a rectangle at y 100 and 200 high, in a viewport 720 high,
    // starts at 420.
    const int bottom = viewport.height - static_cast<int>(rect.y + rect.height);
    const ScopedClip clip({static_cast<int>(rect.x), bottom, size.width, size.height});
    // The rectangle's size serves as the viewport, so the frame is fitted to the box and not to
    // the whole panel.
    draw_frame(frame, serial, size);
}

void StreamRenderSurface::draw_solid_rect(const media::Rect& rect, std::uint32_t colour,
                                          media::Size viewport) {
    if (ensure_artwork_gl()) {
        draw_blended({.texture = white_texture_.get(),
                      .target = rect,
                      .viewport = viewport,
                      .tint = colour});
    }
}

void StreamRenderSurface::upload_artwork(const std::string& url, const std::uint8_t* rgba,
                                         int width, int height) {
    // The first image for a URL stays; to replace it, call `release_artwork` before uploading
    // again.
    if (ensure_artwork_gl() && !artwork_textures_.contains(url)) {
        artwork_textures_[url] = {upload(rgba, width, height), {width, height}};
    }
}

void StreamRenderSurface::draw_artwork(const std::string& url, const media::Rect& rect,
                                       media::Size viewport) {
    if (const auto found = artwork_textures_.find(url); found != artwork_textures_.end()) {
        const ArtworkTexture& artwork = found->second;
        draw_blended({.texture = artwork.texture.get(),
                      .target = rect,
                      .viewport = viewport,
                      .source = media::centre_crop(artwork.size, rect)});
    }
}

void StreamRenderSurface::release() {
    release_all_artwork();
    release_artwork_gl();
    video_.release();
}

void StreamRenderSurface::invalidate() {
    forget_artwork();
    video_.invalidate();
}

// If the quad cannot be created, nothing is stored and the next call tries again.
bool StreamRenderSurface::ensure_artwork_gl() {
    if (quad_) {
        return true;
    }
    auto quad = render::TexturedQuad::create();
    if (quad) {
        constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
        quad_ = *std::move(quad);
        white_texture_ = upload(kWhite.data(), 1, 1);
    }
    return quad_.has_value();
}

void StreamRenderSurface::release_artwork_gl() {
    white_texture_.reset();
    quad_.reset();
}

// Each handle must be let go before the containers are cleared. Otherwise their destructors would
// delete names in a context that may be gone or not current.
void StreamRenderSurface::forget_artwork() {
    for (auto& [url, artwork] : artwork_textures_) {
        artwork.texture.release();
    }
    white_texture_.release();
    if (quad_) {
        quad_->abandon();
    }
    release_all_artwork();
    release_artwork_gl();
}

// `quad_` must exist, which both callers see to. Blending expects colours not yet multiplied by
// alpha: at alpha 0.25 the result is a quarter of the new colour and three quarters of the old.
void StreamRenderSurface::draw_blended(const render::TexturedQuad::Draw& what) {
    if (what.target.empty() || what.viewport.empty()) {
        return;
    }
    const ScopedCapability blending(GL_BLEND, true);
    const ScopedCapability depth_test(GL_DEPTH_TEST, false);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad_->draw(what);
}

}  // namespace tindral::plugin::castway
