#pragma once

#include <string>

#include "render/shader.hpp"

namespace tindral::host {

/// A fragment shader that is run over the whole of the bound target.
class ImagePass {
public:
    static Expected<ImagePass, render::RenderError> compile(const std::string& fragment_source);

    /// Puts the program in use, so that its uniforms can be set.
    render::ShaderProgram& use();
    /// Binds a texture to a unit and points the sampler at it.
    void set_texture(const char* sampler, int unit, GLuint texture);
    /// Draws with `input` as u_input.
    void draw(GLuint input);

private:
    explicit ImagePass(render::ShaderProgram program) : program_(std::move(program)) {}

    render::ShaderProgram program_;
    render::GlVertexArray no_vertices_ = render::GlVertexArray::create();
};

}  // namespace tindral::host
