#include "media-common/video_render_surface.hpp"

#include "debug/gl_object_registry.hpp"
#include "debug/logger.hpp"

namespace tindral::media {
namespace {

using debug::GlObjectRegistry;
using debug::GlObjectType;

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

}  // namespace

VideoRenderSurface::~VideoRenderSurface() {
    if (initialized()) {
        TINDRAL_LOG(Error, Gl,
                    "VideoRenderSurface destroyed without release() — GL resources leaked");
        invalidate();
    }
}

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

void VideoRenderSurface::upload_picture(const render::Picture& picture, std::uint64_t serial) {
    const bool fits = textures_.fit(picture);
    const bool held_already = fits && serial != 0 && serial == last_serial_;
    if (!initialized() || picture.planes[0].data == nullptr || picture.size.empty() ||
        held_already) {
        return;
    }
    last_serial_ = serial;
    if (!fits) {
        release_textures();
    }
    textures_.upload(picture);
    if (!fits) {
        for (const GLuint name : textures_.names()) {
            if (name != 0) {
                book_creation(kTexture, name, this, __LINE__);
            }
        }
    }
}

void VideoRenderSurface::draw(const DrawParams& params) {
    const Size viewport{params.viewport_width, params.viewport_height};
    if (!initialized() || textures_.names()[0] == 0 || viewport.empty()) {
        return;
    }
    report_dead_objects();
    const Size shape = params.stretch ? viewport : Size{params.frame_width, params.frame_height};
    quad_->draw(textures_, letterbox(shape, viewport), viewport);
}

void VideoRenderSurface::release() {
    if (!initialized()) {
        return;
    }
    TINDRAL_LOG(Debug, Media, "VideoRenderSurface::release() called (this=%p shader=%u)",
                static_cast<void*>(this), quad_->program());
    release_textures();
    book_release(kVao, quad_->vao());
    book_release(kVbo, quad_->vbo());
    book_release(kProgram, quad_->program());
    quad_.reset();
}

void VideoRenderSurface::invalidate() {
    if (initialized()) {
        textures_.abandon();
        quad_->abandon();
        quad_.reset();
    }
}

void VideoRenderSurface::release_textures() {
    for (const GLuint name : textures_.names()) {
        if (name != 0) {
            book_release(kTexture, name);
        }
    }
    textures_.reset();
}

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
