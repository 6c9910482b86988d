/*
 * Opens a window with GLFW and OpenGL 3.3 and runs a `HostCore` in it, drawn with ImGui. The GLFW
 * callbacks for keys and pointer only put input in a queue; each `frame` polls them, delivers the
 * queue, lets the core run and then builds the picture, so that what plugins change there can show
 * in the same frame. The picture is painted only when its fingerprint differs from the last one or
 * the workspace reports movement. The OpenGL context has to outlive what is built on it, which the
 * order of the members sees to.
 */
#include "host/desktop/app_window.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "base/c_ptr.hpp"
#include "base/child_process.hpp"
#include "host/desktop/input_queue.hpp"
#include "host/desktop/workspace.hpp"
#include "sdk/gl_loader.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kLeastWidth = 960;
constexpr int kLeastHeight = 640;

// GLFW itself stays initialised to the end, so that the graphics driver is never unloaded.
using GlfwWindow = CPtr<GLFWwindow, glfwDestroyWindow>;

std::string glfw_error() {
    const char* description = nullptr;
    // GLFW leaves this null when it has no error, and forgets the error once it is read.
    glfwGetError(&description);
    return sdk::or_empty(description);
}

class GlfwDesktop final : public Desktop {
public:
    const char* clipboard() override { return glfwGetClipboardString(nullptr); }
    void set_clipboard(const std::string& text) override {
        glfwSetClipboardString(nullptr, text.c_str());
    }
    bool open_url(const std::string& url) override { return opener.open(url); }

    DesktopOpener opener;
};

class ImGuiSession {
public:
    explicit ImGuiSession(GLFWwindow* window) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.ConfigWindowsMoveFromTitleBarOnly = true;
        theme::install();
        // GLFW holds one callback of each sort for a window. `listen` sets them, and ImGui gets
        // its input from the queue instead.
        ImGui_ImplGlfw_InitForOpenGL(window, /*install_callbacks=*/false);
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;
    ~ImGuiSession() {
        // Both backends need the ImGui context to shut down, so it goes last.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }
};

/// Changes when the frame's geometry does.
ImGuiID fingerprint(const ImDrawData& data) {
    ImGuiID hash = ImHashData(&data.DisplaySize, sizeof data.DisplaySize);
    // Each hash seeds the next, so the order of the lists counts too. New pixels in the same
    // texture do not alter the result; `frame` paints those only when `workspace_.draw` returns
    // true.
    for (const ImDrawList* list : std::span(data.CmdLists, data.CmdListsCount)) {
        hash = ImHashData(list->VtxBuffer.Data, list->VtxBuffer.size_in_bytes(), hash);
        hash = ImHashData(list->CmdBuffer.Data, list->CmdBuffer.size_in_bytes(), hash);
    }
    return hash;
}

class GlfwAppWindow final : public AppWindow {
public:
    GlfwAppWindow(GlfwWindow window, std::shared_ptr<Vault> vault)
        : window_(std::move(window)), core_({std::move(vault), desktop_, effects_}) {
        listen();
    }

    HostCore& core() override { return core_; }

    void frame(double dt) override {
        glfwPollEvents();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        // Has to come before `ImGui::NewFrame`, which takes in the input given so far.
        input_.deliver(ImGui::GetIO(), /*hold=*/!workspace_.ready_for_keys());
        core_.frame(dt);
        desktop_->opener.reap();

        ImGui::NewFrame();
        const bool moving = workspace_.draw();
        ImGui::Render();

        // An idle window costs next to nothing, which matters where OpenGL is done in software.
        const ImGuiID drawn = fingerprint(*ImGui::GetDrawData());
        // The exchange stands left of `||` so that the fingerprint is kept up to date even while
        // something moves.
        if (std::exchange(on_screen_, drawn) != drawn || moving) {
            paint();
            glfwSwapBuffers(window_.get());
        }
    }

    bool close_requested() const override {
        return glfwWindowShouldClose(window_.get()) == GLFW_TRUE || workspace_.quit_chosen();
    }

    void press(const KeyEvent& key) override { input_.push_stroke(key); }
    bool has_queued_input() const override { return !input_.empty(); }

    Image capture() override {
        // Painted anew, because a swap leaves the back buffer undefined and an idle frame paints
        // nothing. It uses the draw data of the last `frame`, so one must have run.
        const ImageSize size = paint();
        return {size.width, size.height, render::read_rgba_pixels(size.width, size.height)};
    }

private:
    static GlfwAppWindow& of(GLFWwindow* window) {
        return *static_cast<GlfwAppWindow*>(glfwGetWindowUserPointer(window));
    }

    static ImVec2 point(double x, double y) {
        return {static_cast<float>(x), static_cast<float>(y)};
    }

    void listen() {
        using Window = GLFWwindow*;
        GLFWwindow* const window = window_.get();
        // The callbacks find this object through the pointer, so it must stay where it is as long
        // as they can run.
        glfwSetWindowUserPointer(window, this);
        // Forgets the fingerprint, so that the next frame paints even if nothing changed.
        glfwSetWindowRefreshCallback(window, [](Window w) { of(w).on_screen_ = 0; });
        glfwSetKeyCallback(window, [](Window w, int key, int scancode, int action, int mods) {
            // Both Enter keys become one, so that widgets and shortcuts need to know only one
            // code.
            const int code = key == GLFW_KEY_KP_ENTER ? TINDRAL_KEY_ENTER : key;
            of(w).input_.push(KeyEvent{code, mods, action, scancode});
        });
        glfwSetCharCallback(window, [](Window w, unsigned int code) {
            of(w).input_.push(InputQueue::Character{code});
        });
        glfwSetCursorPosCallback(window, [](Window w, double x, double y) {
            of(w).input_.push(InputQueue::Pointer{point(x, y)});
        });
        glfwSetScrollCallback(window, [](Window w, double /*across*/, double steps) {
            of(w).input_.push(InputQueue::Wheel{static_cast<float>(steps)});
        });
        glfwSetMouseButtonCallback(window, [](Window w, int button, int action, int /*mods*/) {
            if (button == GLFW_MOUSE_BUTTON_LEFT) {
                of(w).input_.push(InputQueue::Button{action == GLFW_PRESS});
            }
        });
        glfwSetDropCallback(window, [](Window w, int count, const char** paths) {
            double x = 0;
            double y = 0;
            // The drop callback brings no position. Unlike keys and pointer moves, a drop skips
            // the queue and reaches the workspace during `glfwPollEvents`.
            glfwGetCursorPos(w, &x, &y);
            of(w).workspace_.drop(point(x, y), {paths, paths + count});
        });
    }

    ImageSize paint() {
        ImageSize size;
        glfwGetFramebufferSize(window_.get(), &size.width, &size.height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.width, size.height);
        clear_to(theme::kLine);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return size;
    }

    // The plugins stop with the core, while the context is still there for their OpenGL objects.
    GlfwWindow window_;
    ImGuiSession imgui_{window_.get()};
    std::shared_ptr<GlfwDesktop> desktop_ = std::make_shared<GlfwDesktop>();
    std::shared_ptr<GlEffects> effects_ = std::make_shared<GlEffects>();
    // Built from the desktop and effects above it and used by the two members below, so it must
    // stay between them.
    HostCore core_;
    InputQueue input_{core_};
    Workspace workspace_{core_, *effects_};
    ImGuiID on_screen_ = 0;
};

}  // namespace

Expected<std::unique_ptr<AppWindow>, std::string> AppWindow::open(std::shared_ptr<Vault> vault) {
    if (glfwInit() == GLFW_FALSE) {
        return unexpected("No display to open a window on. " + glfw_error());
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GlfwWindow window(glfwCreateWindow(kWidth, kHeight, "Tindral", nullptr, nullptr));
    // `load_gl` needs a current context. A window that could not be created is null, which GLFW
    // accepts here, and the test below then stops before loading.
    glfwMakeContextCurrent(window.get());
    if (!window || !sdk::load_gl()) {
        return unexpected("Cannot open a window with OpenGL 3.3. " + glfw_error());
    }
    glfwSetWindowSizeLimits(window.get(), kLeastWidth, kLeastHeight, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    return std::unique_ptr<AppWindow>(
        std::make_unique<GlfwAppWindow>(std::move(window), std::move(vault)));
}

}  // namespace tindral::host
