#pragma once

#include <glad/gl.h>

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "base/image.hpp"

struct GLFWwindow;

namespace tindral::test {

/// A hidden window whose OpenGL 3.3 core context is current, with the functions loaded. The test
/// must be declared with DISPLAY.
class GlContext {
public:
    GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext();

    GLFWwindow* window() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
};

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, Rgba color);

/// Counted from the top left corner.
Rgba pixel(const Image& image, int x, int y);

/// What `draw` puts into a transparent framebuffer of this size.
Image draw_to_image(int width, int height, const std::function<void()>& draw);

}  // namespace tindral::test
