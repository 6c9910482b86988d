/*
 * Compiles and links shader programs and sets their uniforms by name. Loading passes through both
 * stages and the link, and the first failure ends it with GL's log in the error. A loaded program
 * looks up each uniform location through a cache that lives as long as the program is held.
 */
#include "render/shader.hpp"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace tindral::render {
namespace {

// The two getters are parameters because GL has separate but identically shaped functions for
// shaders and programs.
std::string info_log(GLuint object, PFNGLGETSHADERIVPROC get_number,
                     PFNGLGETSHADERINFOLOGPROC get_log) {
    GLint capacity = 0;
    get_number(object, GL_INFO_LOG_LENGTH, &capacity);
    std::string log(static_cast<std::size_t>(capacity), '\0');
    GLsizei length = 0;
    get_log(object, capacity, &length, log.data());
    // The capacity counts the terminating null and the written length does not, so this trims it.
    // An object without a log gives an empty string.
    log.resize(static_cast<std::size_t>(length));
    return log;
}

Expected<GlShader, RenderError> compile_shader(GLenum type, const std::string& source) {
    GlShader shader(glCreateShader(type));
    const char* text = source.c_str();
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());

    GLint compiled = 0;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled == 0) {
        const std::string stage = type == GL_VERTEX_SHADER ? "vertex" : "fragment";
        // The message is built before the return destroys the shader, while its log can still be
        // read.
        return unexpected(RenderError{"Failed to compile " + stage + " shader: " +
                                      info_log(shader.get(), glGetShaderiv, glGetShaderInfoLog)});
    }
    return shader;
}

}  // namespace

Expected<ShaderProgram, RenderError> load_shader_program(const std::string& vertex_source,
                                                         const std::string& fragment_source) {
    const auto vertex = compile_shader(GL_VERTEX_SHADER, vertex_source);
    if (!vertex) {
        return unexpected(vertex.error());
    }
    const auto fragment = compile_shader(GL_FRAGMENT_SHADER, fragment_source);
    if (!fragment) {
        return unexpected(fragment.error());
    }

    // Both shader holders delete their names on return. GL keeps an attached shader alive until
    // its program is gone, so the linked program is unaffected.
    GlProgram program = GlProgram::create();
    glAttachShader(program.get(), vertex->get());
    glAttachShader(program.get(), fragment->get());
    glLinkProgram(program.get());

    GLint linked = 0;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked == 0) {
        return unexpected(
            RenderError{"Failed to link shader program: " +
                        info_log(program.get(), glGetProgramiv, glGetProgramInfoLog)});
    }
    return ShaderProgram(std::move(program));
}

glm::mat4 pixel_projection(float width, float height) {
    // Passing the height as bottom and 0 as top turns the y axis over: on an 800 by 600 surface,
    // (0, 0) maps to (-1, 1) and (800, 600) to (1, -1).
    return glm::ortho(0.0F, width, height, 0.0F, -1.0F, 1.0F);
}

void ShaderProgram::abandon() {
    program_.release();
    // Locations hold for one program only, so they go with it.
    uniform_cache_.clear();
}

GLint ShaderProgram::uniform_location(const char* name) {
    // The map's transparent comparison lets a C string be looked up without building a
    // std::string. A missing uniform is stored as -1 too and is not asked for again.
    auto known = uniform_cache_.find(name);
    if (known == uniform_cache_.end()) {
        known = uniform_cache_.emplace(name, glGetUniformLocation(id(), name)).first;
    }
    return known->second;
}

void ShaderProgram::set_int(const char* name, int value) {
    // GL silently ignores location -1, so setting a uniform that the program lacks does nothing;
    // the same goes for the other setters.
    glUniform1i(uniform_location(name), value);
}

void ShaderProgram::set_float(const char* name, float value) {
    glUniform1f(uniform_location(name), value);
}

void ShaderProgram::set_vec2(const char* name, const glm::vec2& value) {
    glUniform2fv(uniform_location(name), 1, glm::value_ptr(value));
}

void ShaderProgram::set_vec3(const char* name, const glm::vec3& value) {
    glUniform3fv(uniform_location(name), 1, glm::value_ptr(value));
}

void ShaderProgram::set_vec4(const char* name, const glm::vec4& value) {
    glUniform4fv(uniform_location(name), 1, glm::value_ptr(value));
}

void ShaderProgram::set_mat4(const char* name, const glm::mat4& value) {
    // No transposition is needed, as glm stores matrices by column, the way GL reads them.
    glUniformMatrix4fv(uniform_location(name), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace tindral::render
