/*
 * Builds the four corners of a textured rectangle and draws them as a triangle strip. The
 * constructor records the vertex layout once; draw() then only replaces the buffer's contents.
 */
#include "render/quad_vertices.hpp"

#include <cstddef>

#include "render/gl_errors.hpp"

namespace tindral::render {

QuadVertices::Strip QuadVertices::corners(const Rect& target, const Rect& source) {
    const auto corner = [&](float right, float down) {
        return Vertex{target.x + right * target.width, target.y + down * target.height,
                      source.x + right * source.width, source.y + down * source.height};
    };
    // Top left, top right, bottom left, bottom right: the two triangles share the diagonal between
    // the middle corners.
    return {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
}

QuadVertices::QuadVertices() {
    glBindVertexArray(vao());
    // Must be bound before the attribute pointers are set, since each pointer records the buffer
    // bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes the offset as a pointer
    const auto* uv_offset = reinterpret_cast<const void*>(offsetof(Vertex, u));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), uv_offset);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void QuadVertices::draw(const Strip& strip) {
    glBindVertexArray(vao());
    check_gl("glBindVertexArray", "", vao());
    // The vertex array does not restore this binding, and glBufferData writes to whatever buffer
    // is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo());
    glBufferData(GL_ARRAY_BUFFER, sizeof(strip), strip.data(), GL_STREAM_DRAW);
    check_gl("glBufferData", "vbo=", vbo());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, strip.size());
    check_gl("glDrawArrays");
    glBindVertexArray(0);
}

void QuadVertices::abandon() {
    vao_.release();
    vbo_.release();
}

}  // namespace tindral::render
