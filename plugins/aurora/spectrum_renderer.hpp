#pragma once

#include <glm/fwd.hpp>
#include <unordered_map>

#include "aurora/spectrum_geometry.hpp"
#include "render/shader.hpp"

namespace tindral::plugin {

/// The program that a SpectrumRenderer draws with.
Expected<render::ShaderProgram, render::RenderError> load_spectrum_program();

/// Draws the spectrum with one upload and one draw call. Every operation needs a current OpenGL
/// context that shares its objects with the one in which `init` ran.
class SpectrumRenderer {
public:
    SpectrumRenderer() = default;
    SpectrumRenderer(const SpectrumRenderer&) = delete;
    SpectrumRenderer& operator=(const SpectrumRenderer&) = delete;
    ~SpectrumRenderer() { shutdown(); }

    /// Borrows the program until `shutdown`.
    void init(render::ShaderProgram& program);
    void shutdown();

    /// Does nothing before `init` and after `shutdown`.
    void render(const SpectrumProcessor& processor, app::PaneRect rect, const glm::mat4& projection,
                const SpectrumConfig& config);

private:
    GLuint get_context_vao();
    void allocate_vbo(std::size_t bytes);

    render::ShaderProgram* program_ = nullptr;
    render::GlBuffer vbo_;
    std::size_t vbo_capacity_ = 0;  ///< bytes
    /// Contexts can share a buffer, but never a vertex array.
    std::unordered_map<const void*, render::GlVertexArray> context_vaos_;
    SpectrumGeometry geometry_;
};

}  // namespace tindral::plugin
