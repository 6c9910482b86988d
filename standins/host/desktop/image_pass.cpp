/*
 * Runs a fragment shader over a whole render target: compile links it with one shared vertex
 * shader, and draw covers the target with a single triangle.
 */
#include "host/desktop/image_pass.hpp"

namespace tindral::host {
namespace {

constexpr const char* kVertexSource =
#include "shaders/whole_target.glsl.inc"
    ;

}  // namespace

Expected<ImagePass, render::RenderError> ImagePass::compile(const std::string& fragment_source) {
    auto program = render::load_shader_program(kVertexSource, fragment_source);
    if (!program) {
        return unexpected(program.error());
    }
    return ImagePass(std::move(*program));
}

render::ShaderProgram& ImagePass::use() {
    glUseProgram(program_.id());
    return program_;
}

void ImagePass::set_texture(const char* sampler, int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    use().set_int(sampler, unit);
}

void ImagePass::draw(GLuint input) {
    // This also puts the program in use, which the draw call below relies on.
    set_texture("u_input", 0, input);
    // The array holds no attributes, but a core profile refuses to draw without one bound.
    glBindVertexArray(no_vertices_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace tindral::host
