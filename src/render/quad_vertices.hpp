#pragma once

#include <array>

#include "render/geometry.hpp"
#include "render/gl_name.hpp"

namespace tindral::render {

/// The vertex array and buffer of one textured rectangle: attribute 0 is its position in pixels,
/// attribute 1 its texture coordinate. Needs its OpenGL context current, also for its destruction
/// unless it was abandoned.
class QuadVertices {
public:
    struct Vertex {
        float x, y, u, v;
    };
    /// The corners in the order of a triangle strip.
    using Strip = std::array<Vertex, 4>;

    static Strip corners(const Rect& target, const Rect& source = kWholeTexture);

    QuadVertices();

    /// Logs each GL error and goes on. Leaves no vertex array bound.
    void draw(const Strip& strip);

    /// Gives the objects up without a GL call.
    void abandon();

    GLuint vao() const { return vao_.get(); }
    GLuint vbo() const { return vbo_.get(); }

private:
    GlVertexArray vao_ = GlVertexArray::create();
    GlBuffer vbo_ = GlBuffer::create();
};

}  // namespace tindral::render
