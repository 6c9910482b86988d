#include "parley/ui/chat_view.hpp"

#include <array>
#include <cstddef>
#include <glm/mat4x4.hpp>

#include "base/files.hpp"
#include "parley/storage/preview_generator.hpp"
#include "render/texture.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr const char* kVertexShader =
#include "shaders/preview.vert.glsl.inc"
    ;
constexpr const char* kFragmentShader =
#include "shaders/preview.frag.glsl.inc"
    ;

constexpr int kMaxPreviewPixels = PreviewGenerator::kBox.width * PreviewGenerator::kBox.height;

struct Vertex {
    float x, y, u, v;
};
using Quad = std::array<Vertex, 6>;

GLuint queried(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLuint>(value);
}

/// Selects texture unit 0 for a scope, and then puts back all that drawing a preview changes.
class GlStateSnapshot {
public:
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

void describe_attribute(GLuint location, std::size_t offset) {
    glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offset));  // NOLINT(performance-no-int-to-ptr)
    glEnableVertexAttribArray(location);
}

render::GlTexture load_texture(const std::string& path) {
    const auto image = decode_image(read_file(path).value_or(""), kMaxPreviewPixels);
    return image ? render::make_rgba_texture(image->width, image->height, image->pixels.data())
                 : render::GlTexture();
}

}  // namespace

ChatView::ImageRenderer::ImageRenderer()
    : vertex_array_(render::GlVertexArray::create()), vertex_buffer_(render::GlBuffer::create()) {
    if (auto program = render::load_shader_program(kVertexShader, kFragmentShader)) {
        program_ = std::move(*program);
    }
    glBindVertexArray(vertex_array_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(Quad), nullptr, GL_DYNAMIC_DRAW);
    describe_attribute(0, offsetof(Vertex, x));
    describe_attribute(1, offsetof(Vertex, u));
}

void ChatView::ImageRenderer::draw(GLuint texture, ImageSize surface) {
    if (program_.id() == 0) {
        return;
    }
    const auto w = static_cast<float>(surface.width);
    const auto h = static_cast<float>(surface.height);
    const Quad quad{
        {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}, {0, h, 0, 1}}};

    glUseProgram(program_.id());
    program_.set_mat4("uProj", render::pixel_projection(w, h));
    program_.set_int("uTexture", 0);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vertex_array_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.get());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad.data());
    glDrawArrays(GL_TRIANGLES, 0, quad.size());
}

void ChatView::ImageRenderer::invalidate() {
    program_.abandon();
    vertex_array_.release();
    vertex_buffer_.release();
}

void ChatView::render_preview_surface(BlobId preview, const std::string& path, ImageSize surface) {
    if (surface.width < 1 || surface.height < 1) {
        return;
    }
    const GlStateSnapshot saved;
    if (const GLuint texture = ensure_texture(preview, path)) {
        (renderer_ ? *renderer_ : renderer_.emplace()).draw(texture, surface);
    }
}

GLuint ChatView::ensure_texture(BlobId preview, const std::string& path) {
    if (!textures_.contains(preview)) {
        if (textures_.size() >= kMaxTextures) {
            textures_.erase(textures_.begin());
        }
        textures_.emplace(preview, load_texture(path));
    }
    return textures_.at(preview).get();
}

void ChatView::destroy_gl() {
    renderer_.reset();
    textures_.clear();
}

void ChatView::invalidate_gl() {
    if (renderer_) {
        renderer_->invalidate();
    }
    for (auto& [preview, texture] : textures_) {
        texture.release();
    }
    destroy_gl();
}

}  // namespace tindral::plugin::parley
