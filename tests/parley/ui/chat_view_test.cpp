#include "parley/ui/chat_view.hpp"

#include <gmock/gmock.h>

#include "parley/support/pictures.hpp"
#include "render/texture.hpp"
#include "support/environment.hpp"
#include "support/gl_context.hpp"

namespace tindral::plugin::parley {
namespace {

using test::Rgba;

struct PreviewDrawing : testing::Test {
    Image draw(std::uint64_t id) {
        return test::draw_to_image(32, 32, [&] {
            view.render_preview_surface(BlobId{id}, path, {32, 32});
        });
    }

    static int live_textures() {
        int count = 0;
        for (GLuint name = 1; name < 1000; ++name) {
            count += glIsTexture(name);
        }
        return count;
    }

    test::GlContext context;
    test::TempDir dir;
    std::string path = test::write_file(dir / "preview", two_tone_png(8, 8));
    ChatView view;
};

TEST_F(PreviewDrawing, FillsTheSurfaceUprightAndReadsEachFileOnce) {
    draw(1);
    std::filesystem::remove(path);
    EXPECT_EQ(test::pixel(draw(1), 0, 0), (Rgba{255, 0, 0}));
    EXPECT_EQ(test::pixel(draw(1), 31, 31), (Rgba{0, 0, 255}));

    draw(2);
    test::write_file(path, two_tone_png(8, 8));
    EXPECT_EQ(test::pixel(draw(2), 0, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(PreviewDrawing, LeavesTheHostsStateAsItWas) {
    const auto state = [] {
        std::vector<GLint> values;
        for (const GLenum name : {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING,
                                  GL_ARRAY_BUFFER_BINDING, GL_ACTIVE_TEXTURE, GL_BLEND,
                                  GL_BLEND_SRC_RGB, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB}) {
            glGetIntegerv(name, &values.emplace_back());
        }
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &values.emplace_back());
        glActiveTexture(GL_TEXTURE3);
        return values;
    };
    test::draw_to_image(4, 4, [&] {
        const render::GlTexture hosts_own = render::make_rgba_texture(1, 1, nullptr);
        glActiveTexture(GL_TEXTURE3);
        glBlendFuncSeparate(GL_DST_COLOR, GL_ONE, GL_ZERO, GL_SRC_COLOR);
        glBlendEquation(GL_MAX);
        const std::vector<GLint> before = state();
        view.render_preview_surface(BlobId{1}, path, {4, 4});
        EXPECT_EQ(state(), before);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    });
}

TEST_F(PreviewDrawing, KeepsABoundedNumberOfTexturesAndFreesThem) {
    for (std::uint64_t id = 1; id <= ChatView::kMaxTextures + 5; ++id) {
        draw(id);
    }
    EXPECT_EQ(live_textures(), ChatView::kMaxTextures);
    view.destroy_gl();
    EXPECT_EQ(live_textures(), 0);

    draw(1);
    view.invalidate_gl();
    EXPECT_EQ(live_textures(), 1);
    EXPECT_EQ(test::pixel(draw(1), 0, 0), (Rgba{255, 0, 0}));
}

}  // namespace
}  // namespace tindral::plugin::parley
