/*
 * Checks against real GL contexts that the registry tests each texture in the context it was
 * booked under. The same name is booked for a context that has the texture, for one that does not,
 * and for none at all.
 */
#include <GLFW/glfw3.h>
#include <gmock/gmock.h>

#include "debug/gl_object_registry.hpp"
#include "debug/harness_log.hpp"
#include "render/texture.hpp"
#include "support/gl_context.hpp"

namespace tindral::debug {
namespace {

TEST(GlObjectRegistry, ValidatesEachObjectInItsOwnContext) {
    GlObjectRegistry registry;
    const auto book = [&](const char* label, GLuint name, void* context) {
        registry.register_create(label, GlObjectType::Texture, name, nullptr, "Test", context,
                                 __FILE__, __LINE__);
    };
    const test::GlContext first;
    // Giving up ownership keeps the texture alive in the first context until validation.
    const GLuint name = render::make_rgba_texture(1, 1, nullptr).release();
    book("real", name, first.window());
    const test::GlContext second;
    book("same name, other context", name, second.window());
    book("no context", name, nullptr);

    // With no context current, validation has to switch to each one by itself, and the last check
    // wants this state back afterwards.
    glfwMakeContextCurrent(nullptr);
    test::take_harness_log();
    EXPECT_EQ(registry.validate_all_alive(), 1);
    EXPECT_THAT(test::take_harness_log(),
                testing::ElementsAre(testing::HasSubstr("INVALID alive texture same name")));
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace tindral::debug
