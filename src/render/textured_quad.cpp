#include "render/textured_quad.hpp"

#include <array>
#include <cstddef>
#include <glm/mat4x4.hpp>

#include "render/gl_errors.hpp"

namespace tindral::render {
namespace {

constexpr const char* kVertexShader =
#include "shaders/quad.vert.glsl.inc"
    ;
constexpr const char* kFragmentShader =
#include "shaders/quad.frag.glsl.inc"
    ;

struct Vertex {
    float x, y, u, v;
};

using Strip = std::array<Vertex, 4>;

Strip corners(const Rect& target, const Rect& source) {
    const auto corner = [&](float right, float down) {
        return Vertex{target.x + right * target.width, target.y + down * target.height,
                      source.x + right * source.width, source.y + down * source.height};
    };
    return {corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)};
}

glm::vec4 to_colour(std::uint32_t rgba) {
    return glm::vec4(rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255) / 255.0F;
}

}  // namespace

Expected<TexturedQuad, RenderError> TexturedQuad::create() {
    auto program = load_shader_program(kVertexShader, kFragmentShader);
    if (!program) {
        return unexpected(program.error());
    }
    return TexturedQuad(*std::move(program));
}

TexturedQuad::TexturedQuad(ShaderProgram program) : program_(std::move(program)) {
    glBindVertexArray(vao());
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

void TexturedQuad::draw(const Draw& what) {
    discard_gl_errors();
    use_program(what);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, what.texture);
    check_gl("glBindTexture", "", what.texture);
    glBindVertexArray(vao());
    check_gl("glBindVertexArray", "", vao());

    const Strip strip = corners(what.target, what.source);
    glBindBuffer(GL_ARRAY_BUFFER, vbo());
    glBufferData(GL_ARRAY_BUFFER, sizeof(strip), strip.data(), GL_STREAM_DRAW);
    check_gl("glBufferData", "vbo=", vbo());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, strip.size());
    check_gl("glDrawArrays");

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

void TexturedQuad::use_program(const Draw& what) {
    glUseProgram(program());
    check_gl("glUseProgram", "", program());
    program_.set_mat4("u_projection", pixel_projection(static_cast<float>(what.viewport.width),
                                                       static_cast<float>(what.viewport.height)));
    check_gl("glUniformMatrix4fv", "loc=", program_.uniform_location("u_projection"));
    program_.set_vec4("u_tint", to_colour(what.tint));
    program_.set_int("u_image", 0);
    check_gl("glUniform1i", "loc=", program_.uniform_location("u_image"));
}

void TexturedQuad::abandon() {
    program_.abandon();
    vao_.release();
    vbo_.release();
}

}  // namespace tindral::render
