#pragma once

#include <array>
#include <cstdint>

#include "render/geometry.hpp"
#include "render/picture.hpp"
#include "render/quad_vertices.hpp"
#include "render/shader.hpp"

namespace tindral::render {

/// The textures of a picture's planes, kept for the next picture of the same shape.
class PictureTextures {
public:
    /// Whether `upload` can refill the textures, or would have to make new ones.
    bool fit(const Picture& picture) const;
    /// Makes the textures anew unless they fit. Leaves texture 0 bound.
    void upload(const Picture& picture);
    void reset();
    /// Gives the names up without a GL call.
    void abandon();

    const Picture& shape() const { return shape_; }
    /// As many as the layout has planes; the others are 0.
    std::array<GLuint, 3> names() const;

private:
    void allocate(const Picture& picture);

    std::array<GlTexture, 3> textures_;
    Picture shape_;  ///< without plane data
};

/// Draws a picture's textures into a rectangle, turning luma and chroma into RGB. Needs its
/// OpenGL context current, also for its destruction unless it was abandoned.
class PictureQuad {
public:
    static Expected<PictureQuad, RenderError> create();

    /// Logs each GL error and goes on. Leaves no program, vertex array or texture bound.
    void draw(const PictureTextures& textures, const Rect& target, Size viewport);
    /// The same with texture coordinates of the caller's, for a picture that is turned.
    void draw_corners(const PictureTextures& textures, const QuadVertices::Strip& corners,
                      Size viewport);

    void abandon();

    GLuint program() const { return program_.id(); }
    GLuint vao() const { return vertices_.vao(); }
    GLuint vbo() const { return vertices_.vbo(); }

private:
    explicit PictureQuad(ShaderProgram program);

    void set_uniforms(const Picture& shape, Size viewport);

    ShaderProgram program_;
    QuadVertices vertices_;
};

}  // namespace tindral::render
