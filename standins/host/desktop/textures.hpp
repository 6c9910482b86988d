#pragma once

#include <map>

#include "host/core/widget_tree.hpp"
#include "host/desktop/theme.hpp"
#include "render/texture.hpp"

namespace tindral::host {

/// Fills the bound framebuffer.
void clear_to(ImU32 color);

ImTextureID as_imgui_texture(GLuint texture);

/// The textures behind list images and render surfaces. Those that a frame does not show are freed.
class Textures {
public:
    explicit Textures(const WidgetTree& tree) : tree_(tree) {}

    void begin_frame();

    /// Shows the middle of an image so that it covers the box.
    void show_image(ImDrawList& list, std::uint32_t image, Rect box);
    /// Shows a surface, which `render_surfaces` then has its plugin draw.
    void show_surface(ImDrawList& list, TindralNode surface, Rect box);

    /// False when the frame shows none.
    bool render_surfaces();

private:
    struct Picture {
        render::GlTexture texture;
        bool shown = false;
    };

    struct Surface {
        render::RenderTarget target;
        TindralUiRenderContext context{};
        bool shown = false;
    };

    const WidgetTree& tree_;
    std::map<std::uint32_t, Picture> pictures_;
    std::map<TindralNode, Surface> surfaces_;
};

}  // namespace tindral::host
