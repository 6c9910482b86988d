/*
 * Draws a preview picture into a surface with OpenGL. A draw first records the GL state, then
 * finds the texture in a cache or loads it from the file, then makes the shared quad if there is
 * none yet, and blends the picture over the surface. The recorded state returns when the function
 * leaves, on the early exit too. Textures and quad stay for later draws until they are evicted or
 * the GL objects are dropped.
 */
#include "parley/ui/chat_view.hpp"

#include "base/files.hpp"
#include "parley/storage/preview_generator.hpp"
#include "render/texture.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kMaxPreviewPixels = PreviewGenerator::kBox.width * PreviewGenerator::kBox.height;

GLuint queried(GLenum name) {
    // Starts at 0 because a query that fails leaves the variable untouched.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLuint>(value);
}

/// Selects texture unit 0 for a scope, and then puts back all that drawing a preview changes.
class GlStateSnapshot {
public:
    // The members have been initialised by now, so active_unit_ holds the unit that was active
    // before this call. The 2D binding belongs to a unit, so it can be read only after the switch
    // to unit 0.
    GlStateSnapshot() {
        glActiveTexture(GL_TEXTURE0);
        texture_ = queried(GL_TEXTURE_BINDING_2D);
    }
    GlStateSnapshot(const GlStateSnapshot&) = delete;
    GlStateSnapshot& operator=(const GlStateSnapshot&) = delete;

    ~GlStateSnapshot() {
        glUseProgram(program_);
        glBindVertexArray(vertex_array_);
        glBindBuffer(GL_ARRAY_BUFFER, array_buffer_);
        // Goes to unit 0, which is still active; restoring the active unit first would bind the
        // texture to the wrong unit.
        glBindTexture(GL_TEXTURE_2D, texture_);
        glActiveTexture(active_unit_);
        (blend_ ? glEnable : glDisable)(GL_BLEND);
        glBlendFuncSeparate(source_rgb_, target_rgb_, source_alpha_, target_alpha_);
        glBlendEquationSeparate(equation_rgb_, equation_alpha_);
    }

private:
    GLuint program_ = queried(GL_CURRENT_PROGRAM);
    GLuint vertex_array_ = queried(GL_VERTEX_ARRAY_BINDING);
    GLuint array_buffer_ = queried(GL_ARRAY_BUFFER_BINDING);
    GLenum active_unit_ = queried(GL_ACTIVE_TEXTURE);
    GLuint texture_ = 0;
    bool blend_ = glIsEnabled(GL_BLEND) == GL_TRUE;
    GLenum source_rgb_ = queried(GL_BLEND_SRC_RGB);
    GLenum target_rgb_ = queried(GL_BLEND_DST_RGB);
    GLenum source_alpha_ = queried(GL_BLEND_SRC_ALPHA);
    GLenum target_alpha_ = queried(GL_BLEND_DST_ALPHA);
    GLenum equation_rgb_ = queried(GL_BLEND_EQUATION_RGB);
    GLenum equation_alpha_ = queried(GL_BLEND_EQUATION_ALPHA);
};

render::GlTexture load_texture(const std::string& path) {
    // A file that cannot be read or decoded ends as an empty GlTexture, not as an error.
    const auto image = decode_image(read_file(path).value_or(""),
                                    {ImageFormat::Jpeg, ImageFormat::Png}, kMaxPreviewPixels);
    return image ? render::make_rgba_texture(image->width, image->height, image->pixels.data())
                 : render::GlTexture();
}

}  // namespace

void ChatView::render_preview_surface(BlobId preview, const std::string& path, ImageSize surface) {
    if (surface.width < 1 || surface.height < 1) {
        return;
    }
    // Taken before the texture and the quad are made, so that whatever their creation binds is
    // covered as well.
    const GlStateSnapshot saved;
    const GLuint texture = ensure_texture(preview, path);
    if (texture == 0 || !ensure_quad()) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad_->draw(
        {.texture = texture,
         .target{0, 0, static_cast<float>(surface.width), static_cast<float>(surface.height)},
         .viewport{surface.width, surface.height}});
}

bool ChatView::ensure_quad() {
    // A failed creation leaves quad_ empty, so the next draw tries again.
    if (!quad_) {
        if (auto quad = render::TexturedQuad::create()) {
            quad_ = *std::move(quad);
        }
    }
    return quad_.has_value();
}

GLuint ChatView::ensure_texture(BlobId preview, const std::string& path) {
    if (!textures_.contains(preview)) {
        if (textures_.size() >= kMaxTextures) {
            // Drops the entry with the smallest BlobId, which need not be the oldest or the least
            // used. Its file is read again if it is drawn later.
            textures_.erase(textures_.begin());
        }
        // An empty texture is stored too, so a file that failed is not read again on each draw.
        textures_.emplace(preview, load_texture(path));
    }
    return textures_.at(preview).get();
}

void ChatView::destroy_gl() {
    quad_.reset();
    textures_.clear();
}

void ChatView::invalidate_gl() {
    // The objects must give up their GL names before destroy_gl destroys them, since there is no
    // context left to delete them in.
    if (quad_) {
        quad_->abandon();
    }
    for (auto& [preview, texture] : textures_) {
        texture.release();
    }
    destroy_gl();
}

}  // namespace tindral::plugin::parley
