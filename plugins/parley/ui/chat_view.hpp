#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/image.hpp"
#include "parley/protocol/ids.hpp"
#include "render/textured_quad.hpp"

namespace tindral::plugin::parley {

/// Draws previews with OpenGL, and leaves the GL state as it found it. Everything but
/// `invalidate_gl` needs the host's context.
class ChatView {
public:
    static constexpr std::size_t kMaxTextures = 100;

    /// Fills the surface. The file is read once; one that cannot be used draws nothing.
    void render_preview_surface(BlobId preview, const std::string& path, ImageSize surface);

    void destroy_gl();
    /// Forgets the objects of a context that is gone.
    void invalidate_gl();

private:
    bool ensure_quad();
    GLuint ensure_texture(BlobId preview, const std::string& path);

    std::optional<render::TexturedQuad> quad_;
    std::map<BlobId, render::GlTexture> textures_;
};

}  // namespace tindral::plugin::parley
