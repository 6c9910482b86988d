#pragma once

#include <cstdint>

#include "render/geometry.hpp"
#include "render/quad_vertices.hpp"
#include "render/shader.hpp"

namespace tindral::render {

/// Draws a texture into a rectangle. Needs its OpenGL context current, also for its destruction
/// unless it was abandoned.
class TexturedQuad {
public:
    struct Draw {
        GLuint texture = 0;
        Rect target;  ///< in pixels
        Size viewport;
        Rect source = kWholeTexture;
        std::uint32_t tint = 0xFFFFFFFF;  ///< 0xRRGGBBAA
    };

    static Expected<TexturedQuad, RenderError> create();

    /// Logs each GL error and goes on. Leaves no program, vertex array or texture bound.
    void draw(const Draw& what);

    /// Gives the objects up without a GL call.
    void abandon();

    GLuint program() const { return program_.id(); }
    GLuint vao() const { return vertices_.vao(); }
    GLuint vbo() const { return vertices_.vbo(); }

private:
    explicit TexturedQuad(ShaderProgram program);

    void use_program(const Draw& what);

    ShaderProgram program_;
    QuadVertices vertices_;
};

}  // namespace tindral::render
