#pragma once

#include <map>
#include <optional>

#include "host/core/widget_tree.hpp"
#include "host/desktop/theme.hpp"
#include "render/texture.hpp"

namespace tindral::host {

/// Fills the bound framebuffer.
void clear_to(ImU32 color);

ImTextureID as_imgui_texture(GLuint texture);

/// The textures behind list images and render surfaces. Those that a frame does not show are freed.
/// A surface keeps its picture until its window asks for it to be drawn again or its size changes.
class Textures {
public:
    explicit Textures(const WidgetTree& tree) : tree_(tree) {}

    void begin_frame();

    /// Shows the middle of an image so that it covers the box.
    void show_image(ImDrawList& list, std::uint32_t image, Rect box);
    /// Shows a surface, which `render_surfaces` then has its plugin draw.
    void show_surface(ImDrawList& list, TindralNode surface, Rect box);

    /// Has the plugins draw the surfaces whose pictures are out of date. False when none was.
    bool render_surfaces();

private:
    struct Picture {
        render::GlTexture texture;
        bool shown = false;
    };

    /// What a surface's picture was drawn for.
    struct Drawn {
        int width = 0;
        int height = 0;
        std::uint64_t request = 0;
        bool operator==(const Drawn&) const = default;
    };

    struct Surface {
        render::RenderTarget target;
        TindralUiRenderContext context{};
        bool shown = false;
        std::optional<Drawn> drawn{};
    };

    const WidgetTree& tree_;
    std::map<std::uint32_t, Picture> pictures_;
    std::map<TindralNode, Surface> surfaces_;
};

}  // namespace tindral::host
