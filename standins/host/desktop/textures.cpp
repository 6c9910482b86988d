/*
 * Puts images and plugin-drawn surfaces into ImGui draw lists as OpenGL textures. Showing one
 * marks it and records its texture in the list; begin_frame drops those not shown since its last
 * call. A surface is recorded before its content is drawn: render_surfaces does that afterwards,
 * and only when its size or its window's redraw count has changed.
 */
#include "host/desktop/textures.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace tindral::host {
namespace {

/// Undoes what a plugin may have set and neither our drawing nor ImGui's sets for itself.
void reset_gl_state() {
    for (const GLenum feature :
         {GL_BLEND, GL_COLOR_LOGIC_OP, GL_CULL_FACE, GL_DEPTH_TEST, GL_FRAMEBUFFER_SRGB,
          GL_RASTERIZER_DISCARD, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        glDisable(feature);
    }
    // Offsets left over would make later uploads and reads use the wrong pixels.
    for (const GLenum offset : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS,
                                GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS}) {
        glPixelStorei(offset, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glActiveTexture(GL_TEXTURE0);
}

/// Blending leaves a surface's alpha below 1, though its colours are final.
void make_opaque() {
    // With only alpha writable, the clear leaves the colours alone.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    clear_to(IM_COL32_BLACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

template <class Map>
void forget_unshown(Map& textures) {
    std::erase_if(textures, [](const auto& entry) { return !entry.second.shown; });
    for (auto& [id, texture] : textures) {
        texture.shown = false;
    }
}

}  // namespace

void clear_to(ImU32 color) {
    const ImVec4 parts = ImGui::ColorConvertU32ToFloat4(color);
    glClearColor(parts.x, parts.y, parts.z, parts.w);
    glClear(GL_COLOR_BUFFER_BIT);
}

ImTextureID as_imgui_texture(GLuint texture) {
    // bit_cast compiles only while ImTextureID is as large as a pointer.
    return std::bit_cast<ImTextureID>(std::uintptr_t{texture});
}

void Textures::begin_frame() {
    forget_unshown(pictures_);
    forget_unshown(surfaces_);
}

void Textures::show_image(ImDrawList& list, std::uint32_t image, Rect box) {
    const Image* pixels = tree_.find_image(image);
    if (pixels == nullptr) {
        return;
    }
    Picture& picture = pictures_[image];
    picture.shown = true;
    // Uploaded once and reused for as long as it keeps being shown. The mipmap calls act on the
    // bound texture, so they rely on make_rgba_texture leaving the new one bound.
    if (!picture.texture) {
        picture.texture =
            render::make_rgba_texture(pixels->width, pixels->height, pixels->pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    // Crops the image to fill the box unstretched. 200 by 100 in a square box has an excess of 2,
    // so a quarter is cut off at the left and at the right, and nothing above or below.
    const float excess =
        static_cast<float>(pixels->width) / static_cast<float>(pixels->height) * box.h / box.w;
    const ImVec2 crop(std::max(0.0F, 1 - 1 / excess) / 2, std::max(0.0F, 1 - excess) / 2);
    list.AddImageRounded(as_imgui_texture(picture.texture.get()), box.min(), box.max(), crop,
                         {1 - crop.x, 1 - crop.y}, IM_COL32_WHITE, theme::kRounding);
}

void Textures::show_surface(ImDrawList& list, TindralNode surface, Rect box) {
    // Less than 1 would become a target of 0 pixels.
    if (box.w < 1 || box.h < 1) {
        return;
    }
    Surface& shown = surfaces_[surface];
    shown.shown = true;
    shown.context = {surface, static_cast<int>(box.w), static_cast<int>(box.h)};
    shown.target.bind(shown.context.surface_width, shown.context.surface_height);
    // The texture is flipped, because OpenGL counts its rows from the bottom.
    list.AddImage(as_imgui_texture(shown.target.texture()), box.min(), box.max(), {0, 1}, {1, 0});
}

bool Textures::render_surfaces() {
    bool any_drawn = false;
    for (auto& [id, surface] : surfaces_) {
        const Node* node = tree_.find(id);
        if (!surface.shown || node == nullptr) {
            continue;
        }
        const TindralUiRenderContext context = surface.context;
        const auto window = tree_.windows().find(tree_.window_of(id));
        const Drawn wanted{context.surface_width, context.surface_height,
                           window != tree_.windows().end() ? window->second.redraw_requests : 0};
        // The count is stored before drawing, so a request that raises it during drawing makes the
        // next call draw again.
        if (std::exchange(surface.drawn, wanted) == wanted) {
            continue;
        }
        any_drawn = true;
        surface.target.bind(context.surface_width, context.surface_height);
        clear_to(theme::kBackdrop);
        // A copy, because drawing may rebuild the tree.
        if (const auto draw = node->on_render) {
            draw(&context);
        }
        // The plugin may have left a scissor, a colour mask or another framebuffer in force, and
        // any of them would misdirect the clear in make_opaque. `node` may be gone after the
        // drawing, so only `surface` is used from here.
        reset_gl_state();
        surface.target.bind(context.surface_width, context.surface_height);
        make_opaque();
    }
    return any_drawn;
}

}  // namespace tindral::host
