#pragma once

#include <cstdint>
#include <vector>

#include "render/gl_name.hpp"

namespace tindral::render {

/// A texture with linear filtering and clamped edges, left bound on the active unit. Null `pixels`
/// leave its content undefined.
GlTexture make_texture(GLint internal_format, int width, int height, GLenum format, GLenum type,
                       const void* pixels);
/// The same in 8-bit RGBA.
GlTexture make_rgba_texture(int width, int height, const std::uint8_t* pixels);

/// The bound framebuffer's pixels, top row first.
std::vector<std::uint8_t> read_rgba_pixels(int width, int height);

/// A texture that can be drawn into.
class RenderTarget {
public:
    /// Directs drawing at the whole target. A new size starts out transparent.
    void bind(int width, int height);

    GLuint texture() const { return texture_.get(); }

private:
    GlTexture texture_;
    GlFramebuffer framebuffer_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace tindral::render
