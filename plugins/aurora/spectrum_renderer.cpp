/*
 * Uploads the triangles of `SpectrumGeometry` to one vertex buffer and draws them with the
 * spectrum shader. `init` must come before `render`, which otherwise draws nothing, and `shutdown`
 * returns to that state. OpenGL contexts can share buffers and programs but not vertex arrays, so
 * a vertex array is made for each context on its first use. All of these calls need a current
 * context.
 */
#include "aurora/spectrum_renderer.hpp"

#include <cstddef>

#include "sdk/gl_loader.hpp"

namespace tindral::plugin {
namespace {

constexpr const char* kVertexSource =
#include "shaders/spectrum.vert.glsl.inc"
    ;
constexpr const char* kFragmentSource =
#include "shaders/spectrum.frag.glsl.inc"
    ;

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr std::size_t kInitialVertices = 768;

// Serves only as a key for the map. Where the function cannot be found the key is null, and every
// context shares one entry.
const void* current_context() {
    static const auto ask =
        reinterpret_cast<void* (*)()>(sdk::plugin_gl_loader("glXGetCurrentContext"));
    return ask != nullptr ? ask() : nullptr;
}

// OpenGL records the buffer bound at this moment along with the layout, so the vertex buffer has
// to be bound before the call.
void describe_attribute(GLuint attribute, GLint floats, std::size_t offset) {
    glVertexAttribPointer(attribute, floats, GL_FLOAT, GL_FALSE, sizeof(SpectrumVertex),
                          reinterpret_cast<const void*>(offset));  // NOLINT(*-int-to-ptr)
    glEnableVertexAttribArray(attribute);
}

}  // namespace

Expected<render::ShaderProgram, render::RenderError> load_spectrum_program() {
    return render::load_shader_program(kVertexSource, kFragmentSource);
}

void SpectrumRenderer::init(render::ShaderProgram& program) {
    // Only the address is kept, so the caller's program must stay where it is until `shutdown`.
    program_ = &program;
    vbo_ = render::GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    allocate_vbo(kInitialVertices * sizeof(SpectrumVertex));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    get_context_vao();
}

void SpectrumRenderer::shutdown() {
    for (auto& [context, vao] : context_vaos_) {
        // In this context its name may stand for somebody else's vertex array.
        if (context != current_context()) {
            vao.release();
        }
    }
    context_vaos_.clear();
    vbo_.reset();
    vbo_capacity_ = 0;
    program_ = nullptr;
}

void SpectrumRenderer::render(const SpectrumProcessor& processor, app::PaneRect rect,
                              const glm::mat4& projection, const SpectrumConfig& config) {
    if (program_ == nullptr) {
        return;
    }
    const std::span vertices =
        geometry_.build(processor.smoothed(), processor.peaks(), rect, config);
    if (vertices.empty()) {
        return;
    }

    glBindVertexArray(get_context_vao());
    // The array buffer binding is not part of a vertex array's state, so the upload below needs it
    // bound separately.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    if (vertices.size_bytes() > vbo_capacity_) {
        // Twice the need, so a slowly growing frame does not allocate each time: 1000 vertices
        // after the initial 768 make room for 2000. The buffer keeps its name, so the vertex
        // arrays remain valid.
        allocate_vbo(2 * vertices.size_bytes());
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size_bytes()),
                    vertices.data());

    // The program has to be in use before its uniform is set.
    glUseProgram(program_->id());
    program_->set_mat4("u_projection", projection);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
}

GLuint SpectrumRenderer::get_context_vao() {
    // Looking up a new context inserts an empty entry, which is then filled in place.
    render::GlVertexArray& vao = context_vaos_[current_context()];
    if (!vao) {
        vao = render::GlVertexArray::create();
        glBindVertexArray(vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
        describe_attribute(kPositionAttribute, 2, offsetof(SpectrumVertex, position));
        describe_attribute(kColorAttribute, 4, offsetof(SpectrumVertex, color));
        glBindVertexArray(0);
    }
    return vao.get();
}

// Acts on the buffer that is bound, and discards its contents, so the upload has to follow.
void SpectrumRenderer::allocate_vbo(std::size_t bytes) {
    vbo_capacity_ = bytes;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
}

}  // namespace tindral::plugin
