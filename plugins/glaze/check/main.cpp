// glaze-shader-check: compiles and links the fragment shader on standard input in an OpenGL context
// of its own, so that a source that ends the graphics driver ends this process and not the host.
// It exits with 0 once the driver has done with the source, whether or not it compiled: the host
// compiles it again and reports the errors.
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "glaze/shader_check.hpp"
#include "render/shader.hpp"
#include "sdk/gl_loader.hpp"

namespace {

constexpr const char* kVertexSource =
#include "shaders/check_target.glsl.inc"
    ;

std::string read_input() {
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > glaze::kMostShaderBytes) {
            break;
        }
    }
    return text;
}

bool make_context() {
    if (glfwInit() == GLFW_FALSE) {
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(16, 16, "glaze-shader-check", nullptr, nullptr);
    if (window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(window);
    return tindral::sdk::load_gl();
}

}  // namespace

// Under a sanitizer the crash of the driver must still end the checker by its signal, which is how
// the plugin tells it from a checker that could not do its work.
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:detect_leaks=0";
}
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __tsan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";
}

// The answer is the exit status alone: neither the driver's teardown nor a leak check may change
// it, so the process ends without either.
int main() {
    const std::string source = read_input();
    if (!make_context()) {
        std::_Exit(glaze::kCheckNoContext);
    }
    (void)tindral::render::load_shader_program(kVertexSource, source);
    glFinish();
    std::_Exit(EXIT_SUCCESS);
}
