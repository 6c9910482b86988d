/*
 * Creates textures, reads pixels back and manages a texture that can be drawn into.
 * RenderTarget::bind gets its storage from make_rgba_texture, while read_rgba_pixels reads
 * whichever framebuffer is bound at that moment, so a target must be bound before its pixels are
 * read.
 */
#include "render/texture.hpp"

namespace tindral::render {

GlTexture make_texture(GLint internal_format, int width, int height, GLenum format, GLenum type,
                       const void* pixels) {
    GlTexture texture = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // GL's default minifying filter expects mipmaps; as only level 0 is filled here, the texture
    // would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, pixels);
    return texture;
}

GlTexture make_rgba_texture(int width, int height, const std::uint8_t* pixels) {
    return make_texture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

std::vector<std::uint8_t> read_rgba_pixels(int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row_bytes * height);
    for (int row = 0; row < height; ++row) {
        // GL counts rows from the bottom, so with a height of 3 the output rows 0, 1 and 2 come
        // from y = 2, 1 and 0.
        glReadPixels(0, height - 1 - row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     &pixels[row * row_bytes]);
    }
    return pixels;
}

void RenderTarget::bind(int width, int height) {
    if (!framebuffer_) {
        framebuffer_ = GlFramebuffer::create();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glViewport(0, 0, width, height);
    // An unchanged size keeps the texture and what was drawn into it.
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    texture_ = make_rgba_texture(width, height, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.get(), 0);
    // The storage was allocated from null, so its content is undefined until this clear.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace tindral::render
