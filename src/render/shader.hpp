// Shader programs. Everything here needs a current OpenGL context.
#pragma once

#include <functional>
#include <glm/fwd.hpp>
#include <map>
#include <string>

#include "render/expected.hpp"
#include "render/gl_name.hpp"
#include "render/render_error.hpp"

namespace tindral::render {

/// Owns a linked program and remembers where its uniforms are.
class ShaderProgram {
public:
    ShaderProgram() = default;
    explicit ShaderProgram(GlProgram program) : program_(std::move(program)) {}

    GLuint id() const { return program_.get(); }

    /// Gives the program up without a GL call, as is needed when its context is gone.
    void abandon();

    /// -1 when the program has no such active uniform. OpenGL is asked once for each name.
    GLint uniform_location(const char* name);

    // The setters act on the program in use, so call glUseProgram first.
    void set_int(const char* name, int value);
    void set_float(const char* name, float value);
    void set_vec2(const char* name, const glm::vec2& value);
    void set_vec3(const char* name, const glm::vec3& value);
    void set_vec4(const char* name, const glm::vec4& value);
    void set_mat4(const char* name, const glm::mat4& value);

private:
    GlProgram program_;
    std::map<std::string, GLint, std::less<>> uniform_cache_;
};

/// Compiles both stages and links them. A failure leaves no GL object behind.
Expected<ShaderProgram, RenderError> load_shader_program(const std::string& vertex_source,
                                                         const std::string& fragment_source);

/// Maps pixels, counted from the top left corner of a surface of this size, to clip space.
glm::mat4 pixel_projection(float width, float height);

}  // namespace tindral::render
