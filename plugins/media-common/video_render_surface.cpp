/*
 * Holds one video picture in GL textures and draws it, letterboxed or stretched, into a viewport.
 * init() must succeed before uploads and draws have an effect; an upload shrinks a picture that is
 * too large, fills the textures and remembers serial and size, so that the same frame is not sent
 * twice. GL objects are entered in the debug registry when made and taken out before they are
 * released. release() is the orderly end, while invalidate() abandons the objects without touching
 * the registry.
 */
#include "media-common/video_render_surface.hpp"

#include <algorithm>
#include <cstring>

#include "debug/gl_object_registry.hpp"
#include "debug/logger.hpp"
#include "render/gl_errors.hpp"

namespace tindral::media {
namespace {

using debug::GlObjectRegistry;
using debug::GlObjectType;

// Creation and release must name the same label and type, so both take them from one constant.
struct Booking {
    const char* label;
    GlObjectType type;
};

constexpr Booking kProgram{"VideoRenderSurface/shader", GlObjectType::Program};
constexpr Booking kVao{"VideoRenderSurface/vao", GlObjectType::Vao};
constexpr Booking kVbo{"VideoRenderSurface/vbo", GlObjectType::Buffer};
constexpr Booking kTexture{"VideoRenderSurface/texture", GlObjectType::Texture};

/// The host does not tell a plugin which window's context is current.
constexpr void* kUnknownContext = nullptr;

// The line is passed in because __LINE__ written here would give this helper's line for every
// object.
void book_creation(Booking booking, GLuint name, const void* owner, int line) {
    GlObjectRegistry::instance().register_create(booking.label, booking.type, name, owner,
                                                 "VideoRenderSurface", kUnknownContext, __FILE__,
                                                 line);
}

void book_release(Booking booking, GLuint name) {
    GlObjectRegistry::instance().register_release(booking.label, booking.type, name,
                                                  kUnknownContext);
}

const char* verdict(bool alive) {
    return alive ? "ok" : "DEAD";
}

// Rgba counts one byte a channel whatever `bits` says. In other layouts a two-channel plane takes
// 2 bytes a sample at 8 bits and 4 at 10.
int bytes_per_sample(const render::Picture& picture, int plane) {
    const bool deep = picture.bits > 8 && picture.layout != render::PlaneLayout::Rgba;
    return render::plane_channels(picture.layout, plane) * (deep ? 2 : 1);
}

/// Every `step`th sample across and down, from the first, and the last where the size does not
/// divide.
void shrink_plane(const render::Plane& from, Size from_size, int step, int sample_bytes,
                  Size to_size, std::vector<std::uint8_t>& to) {
    // The output rows are packed without padding, which is why within_limit can give width times
    // sample size as the stride.
    const auto row_bytes = static_cast<std::size_t>(to_size.width) * sample_bytes;
    to.resize(row_bytes * to_size.height);
    for (int y = 0; y < to_size.height; ++y) {
        // The min keeps the read inside the plane for any output size: 5 rows at step 2 with 4
        // output rows would read rows 0, 2, 4 and 4.
        const std::uint8_t* row =
            from.data +
            static_cast<std::ptrdiff_t>(std::min(y * step, from_size.height - 1)) * from.stride;
        std::uint8_t* out = &to[y * row_bytes];
        for (int x = 0; x < to_size.width; ++x) {
            const int source = std::min(x * step, from_size.width - 1);
            std::memcpy(out + static_cast<std::ptrdiff_t>(x) * sample_bytes,
                        row + static_cast<std::ptrdiff_t>(source) * sample_bytes, sample_bytes);
        }
    }
}

}  // namespace

// Only reports and forgets. Deleting GL objects needs their context to be current, so release()
// has to come earlier, while it is.
VideoRenderSurface::~VideoRenderSurface() {
    if (initialized()) {
        TINDRAL_LOG(Error, Gl,
                    "VideoRenderSurface destroyed without release() — GL resources leaked");
        invalidate();
    }
}

// Calling it again does nothing. A failure returns before any member is set, so it may be tried
// again.
bool VideoRenderSurface::init() {
    if (initialized()) {
        return true;
    }
    TINDRAL_LOG(Debug, Media, "VideoRenderSurface::init() called (this=%p)",
                static_cast<void*>(this));
    auto quad = render::PictureQuad::create();
    if (!quad) {
        TINDRAL_LOG(Error, Gl, "%s", quad.error().message.c_str());
        return false;
    }
    quad_ = *std::move(quad);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest_texture_);
    TINDRAL_LOG(Debug, Media, "VideoRenderSurface::init() shader_program=%u", quad_->program());
    book_creation(kProgram, quad_->program(), this, __LINE__);
    book_creation(kVao, quad_->vao(), this, __LINE__);
    book_creation(kVbo, quad_->vbo(), this, __LINE__);
    TINDRAL_LOG(Debug, Media, "VideoRenderSurface::init() done: shader=%u vao=%u vbo=%u ctx=%p",
                quad_->program(), quad_->vao(), quad_->vbo(), kUnknownContext);
    return true;
}

void VideoRenderSurface::upload_frame(const std::uint8_t* rgba, int width, int height,
                                      std::uint64_t serial) {
    upload_picture({.layout = render::PlaneLayout::Rgba,
                    .size = {width, height},
                    .planes = {render::Plane{rgba, width * 4}}},
                   serial);
}

void VideoRenderSurface::upload_picture(const render::Picture& given, std::uint64_t serial) {
    // Serial 0 is never taken as held, so such a picture is uploaded each time. The texture test
    // lets a known serial in again once the textures are gone.
    const bool held_already = serial != 0 && serial == last_serial_ && given.size == last_size_ &&
                              textures_.names()[0] != 0;
    if (!initialized() || given.planes[0].data == nullptr || given.size.empty() || held_already) {
        return;
    }
    last_serial_ = serial;
    const render::Picture& picture = within_limit(given);
    const bool fits = textures_.fit(picture);
    if (!fits) {
        // The old names must be booked out before the upload puts new ones in their place.
        // Clearing old GL errors makes the glGetError below speak of this upload alone.
        release_textures();
        render::discard_gl_errors();
    }
    textures_.upload(picture);
    // The size as given, not as shrunk, because the next call compares its own given size with it.
    last_size_ = given.size;
    if (fits) {
        return;
    }
    // A driver may refuse one plane's texture and not another's, which would show false colours.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        render::discard_gl_errors();
        textures_.reset();  // none of them was booked yet
        // The exchange stores this size and yields the former one, so a video whose frames all
        // fail alike is logged once, not per frame.
        if (std::exchange(refused_, given.size) != given.size) {
            TINDRAL_LOG(Error, Gl, "The GPU cannot hold a picture of %dx%d (GL error 0x%x)",
                        given.size.width, given.size.height, error);
        }
        return;
    }
    for (const GLuint name : textures_.names()) {
        if (name != 0) {
            book_creation(kTexture, name, this, __LINE__);
        }
    }
}

/// The picture itself, or a copy shrunk by a whole factor to the GPU's largest texture.
const render::Picture& VideoRenderSurface::within_limit(const render::Picture& picture) {
    // Both sides shrink by the same step, so the shape is kept but for rounding. The copy lives in
    // members and is overwritten by the next oversized picture.
    const int longest = std::max(picture.size.width, picture.size.height);
    if (largest_texture_ < 1 || longest <= largest_texture_) {
        return picture;
    }
    // Rounds up, so the longest side is sure to fit: 10000x5000 with a limit of 4096 gives (10000
    // + 4095) / 4096 = 3, hence 3334x1667.
    const int step = (longest + largest_texture_ - 1) / largest_texture_;
    // Copies layout and the other properties first; the size is then replaced before plane_size
    // reads it for the smaller planes.
    shrunk_ = picture;
    shrunk_.size = {(picture.size.width + step - 1) / step,
                    (picture.size.height + step - 1) / step};
    for (int plane = 0; plane < render::plane_count(picture.layout); ++plane) {
        const int sample_bytes = bytes_per_sample(picture, plane);
        const Size to_size = render::plane_size(shrunk_, plane);
        auto& to = shrunk_planes_.at(plane);
        shrink_plane(picture.planes.at(plane), render::plane_size(picture, plane), step,
                     sample_bytes, to_size, to);
        // The pointer is taken after shrink_plane, whose resize may move the buffer.
        shrunk_.planes.at(plane) = {to.data(), to_size.width * sample_bytes};
    }
    if (std::exchange(refused_, picture.size) != picture.size) {
        TINDRAL_LOG(Warn, Media, "A picture of %dx%d is larger than the GPU's %d, shown at %dx%d",
                    picture.size.width, picture.size.height, largest_texture_, shrunk_.size.width,
                    shrunk_.size.height);
    }
    return shrunk_;
}

void VideoRenderSurface::draw(const DrawParams& params) {
    const Size viewport{params.viewport_width, params.viewport_height};
    if (!initialized() || textures_.names()[0] == 0 || viewport.empty()) {
        return;
    }
    report_dead_objects();
    // Only the proportions matter here, so a shrunk texture draws like a full one. Stretching uses
    // the viewport's own shape, which makes the letterbox fill it; the orientation still applies
    // through the texture corners.
    const Size shape = params.stretch ? viewport
                                      : display_size({params.frame_width, params.frame_height},
                                                     params.sample_aspect, params.orientation);
    render::QuadVertices::Strip strip = render::QuadVertices::corners(letterbox(shape, viewport));
    const auto texture_corners = oriented_corners(params.orientation);
    // Replaces only the texture coordinates. The strip's corners must run top left, top right,
    // bottom left, bottom right, as oriented_corners gives them.
    for (std::size_t corner = 0; corner < strip.size(); ++corner) {
        strip.at(corner).u = texture_corners.at(corner)[0];
        strip.at(corner).v = texture_corners.at(corner)[1];
    }
    quad_->draw_corners(textures_, strip, viewport);
}

void VideoRenderSurface::release() {
    if (!initialized()) {
        return;
    }
    TINDRAL_LOG(Debug, Media, "VideoRenderSurface::release() called (this=%p shader=%u)",
                static_cast<void*>(this), quad_->program());
    // The names are read from the quad for the registry, so it is reset last.
    release_textures();
    book_release(kVao, quad_->vao());
    book_release(kVbo, quad_->vbo());
    book_release(kProgram, quad_->program());
    quad_.reset();
}

// For objects that can no longer be deleted, such as after their context is lost.
void VideoRenderSurface::invalidate() {
    if (initialized()) {
        textures_.abandon();
        quad_->abandon();
        quad_.reset();
    }
}

// Books the names out before the reset discards them.
void VideoRenderSurface::release_textures() {
    for (const GLuint name : textures_.names()) {
        if (name != 0) {
            book_release(kTexture, name);
        }
    }
    textures_.reset();
    last_size_ = {};
}

// A diagnosis only: draw() goes on whatever it finds. Of the textures, just the first plane's is
// tested.
void VideoRenderSurface::report_dead_objects() const {
    const bool program = glIsProgram(quad_->program()) == GL_TRUE;
    const bool vao = glIsVertexArray(quad_->vao()) == GL_TRUE;
    const bool vbo = glIsBuffer(quad_->vbo()) == GL_TRUE;
    const GLuint first_texture = textures_.names()[0];
    const bool texture = glIsTexture(first_texture) == GL_TRUE;
    if (!program || !vao || !vbo || !texture) {
        TINDRAL_LOG(Error, Gl,
                    "draw() INVALID OBJECTS this=%p prog=%u(%s) vao=%u(%s) vbo=%u(%s) tex=%u(%s)",
                    static_cast<const void*>(this), quad_->program(), verdict(program),
                    quad_->vao(), verdict(vao), quad_->vbo(), verdict(vbo), first_texture,
                    verdict(texture));
    }
}

}  // namespace tindral::media
