/*
 * Opens a hidden window for its OpenGL context and turns what is drawn into an image that tests
 * can inspect. A GlContext must live for as long as anything here draws or reads pixels, since
 * both act on the current context.
 */
#include "support/gl_context.hpp"

#include <GLFW/glfw3.h>

#include <ostream>
#include <stdexcept>

#include "render/texture.hpp"
#include "sdk/gl_loader.hpp"
#include "sdk/text.hpp"

namespace tindral::test {

GlContext::GlContext() {
    // GLFW stays initialised: unloading the driver would turn its own caches into leak reports.
    if (glfwInit() == GLFW_FALSE) {
        throw std::runtime_error("no X display");
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    window_ = glfwCreateWindow(64, 64, "test", nullptr, nullptr);
    glfwMakeContextCurrent(window_);
    // Making a null window current only detaches the context, so one check here covers both
    // failures. The functions can be loaded only once a context is current.
    if (window_ == nullptr || !sdk::load_gl()) {
        throw std::runtime_error("no OpenGL 3.3 context");
    }
}

GlContext::~GlContext() {
    glfwDestroyWindow(window_);
}

std::ostream& operator<<(std::ostream& out, Rgba color) {
    return out << sdk::format("rgba(%d, %d, %d, %d)", color.r, color.g, color.b, color.a);
}

Rgba pixel(const Image& image, int x, int y) {
    // The width must exceed x, or the offset falls into the next row. With four channels and a
    // width of 4, x = 2 and y = 1 give byte (4 + 2) * 4 = 24.
    const std::uint8_t* first = &image.pixels.at((y * image.width + x) * Image::kChannels);
    return {first[0], first[1], first[2], first[3]};
}

Image draw_to_image(int width, int height, const std::function<void()>& draw) {
    render::RenderTarget target;
    target.bind(width, height);
    draw();
    // The read below names no target, so ours is bound again in case `draw` has bound another
    // framebuffer.
    target.bind(width, height);
    return {width, height, render::read_rgba_pixels(width, height)};
}

}  // namespace tindral::test
