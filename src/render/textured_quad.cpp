/*
 * Draws one textured rectangle with its own shader program and vertices. create hands on the error
 * when the program cannot be loaded, so an existing object has a program. draw selects the program
 * and sets its uniforms, binds the texture, draws the corners and then resets the bindings.
 */
#include "render/textured_quad.hpp"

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

glm::vec4 to_colour(std::uint32_t rgba) {
    // Takes the bytes from the highest down, so 0xFF800040 becomes about (1, 0.5, 0, 0.25).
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

TexturedQuad::TexturedQuad(ShaderProgram program) : program_(std::move(program)) {}

void TexturedQuad::draw(const Draw& what) {
    // GL keeps an error until it is asked for, so one from earlier code would otherwise be blamed
    // on the first call checked here.
    discard_gl_errors();
    use_program(what);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, what.texture);
    check_gl("glBindTexture", "", what.texture);
    vertices_.draw(QuadVertices::corners(what.target, what.source));
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void TexturedQuad::use_program(const Draw& what) {
    glUseProgram(program());
    check_gl("glUseProgram", "", program());
    program_.set_mat4("u_projection", pixel_projection(static_cast<float>(what.viewport.width),
                                                       static_cast<float>(what.viewport.height)));
    check_gl("glUniformMatrix4fv", "loc=", program_.uniform_location("u_projection"));
    program_.set_vec4("u_tint", to_colour(what.tint));
    // The sampler takes the number of a texture unit, not a texture name; 0 matches the
    // GL_TEXTURE0 that draw activates.
    program_.set_int("u_image", 0);
    check_gl("glUniform1i", "loc=", program_.uniform_location("u_image"));
}

void TexturedQuad::abandon() {
    program_.abandon();
    vertices_.abandon();
}

}  // namespace tindral::render
