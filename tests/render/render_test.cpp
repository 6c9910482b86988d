/*
 * Runs the shader loader against a real GL context and the file reader against a temporary folder.
 * The first case draws one triangle and looks at two pixels, which settles both the uniforms and
 * the direction of the y axis. The others go through the failures, where the message has to tell
 * which step or path was at fault.
 */
#include <gmock/gmock.h>

#include <glm/glm.hpp>

#include "render/resources.hpp"
#include "render/shader.hpp"
#include "support/environment.hpp"
#include "support/gl_context.hpp"

namespace tindral::render {
namespace {

using testing::StartsWith;

// Vertices 0, 1 and 2 come out at (0, 0), (8, 0) and (0, 8), worked out from the index alone, so
// no buffer is needed.
constexpr const char* kTopLeftTriangle = R"(#version 330 core
uniform mat4 projection;
void main() { gl_Position = projection * vec4(8 * (gl_VertexID & 1), 4 * (gl_VertexID & 2), 0, 1); })";

constexpr const char* kFlatColor = R"(#version 330 core
uniform vec4 color;
out vec4 result;
void main() { result = color; })";

TEST(ShaderProgram, DrawsWithItsUniformsInPixelsFromTheTopLeft) {
    const test::GlContext context;
    auto program = load_shader_program(kTopLeftTriangle, kFlatColor);
    ASSERT_TRUE(program) << program.error().message;
    EXPECT_EQ(program->uniform_location("absent"), -1);

    const Image image = test::draw_to_image(16, 16, [&] {
        // The core profile draws nothing without a bound vertex array, even when the shader reads
        // no attributes.
        const GlVertexArray no_vertices = GlVertexArray::create();
        glBindVertexArray(no_vertices.get());
        glUseProgram(program->id());
        program->set_mat4("projection", pixel_projection(16, 16));
        program->set_vec4("color", {0, 1, 0, 1});
        glDrawArrays(GL_TRIANGLES, 0, 3);
    });
    // With y pointing up instead, the triangle would cover (1, 14) and leave (1, 1) empty.
    EXPECT_EQ(test::pixel(image, 1, 1), (test::Rgba{0, 255, 0, 255}));
    EXPECT_EQ(test::pixel(image, 1, 14), (test::Rgba{0, 0, 0, 0}));
}

TEST(ShaderProgram, NamesTheStepThatFailedAndLeavesNoObject) {
    const test::GlContext context;
    // Compiles by itself, since a missing main comes to light only at linking.
    const char* without_main = "#version 330 core\nvoid other() {}";

    EXPECT_THAT(load_shader_program("nonsense", kFlatColor).error().message,
                StartsWith("Failed to compile vertex shader: 0:1"));
    EXPECT_THAT(load_shader_program(kTopLeftTriangle, "nonsense").error().message,
                StartsWith("Failed to compile fragment shader: 0:1"));
    EXPECT_THAT(load_shader_program(kTopLeftTriangle, without_main).error().message,
                StartsWith("Failed to link shader program: error"));
    // The few objects made above would have low names in this new context. A deleted shader that
    // is still attached to a program would also be found here.
    for (GLuint name = 1; name < 16; ++name) {
        EXPECT_FALSE(glIsShader(name) || glIsProgram(name)) << name;
    }
}

TEST(Resources, RelativePathsAreTriedBelowTheBaseThenBelowTheWorkingFolder) {
    // The working folder and the base path hold for the whole process, not just for this case.
    const test::TempDir dir;
    std::filesystem::current_path(dir.path());
    test::write_file("assets/both", "base");
    test::write_file("both", "working");
    test::write_file("outside", "working");

    set_resource_base_path("assets");
    EXPECT_EQ(resource_base_path(), "assets/");
    EXPECT_EQ(*read_file_to_string("both"), "base");
    EXPECT_EQ(*read_file_to_string("outside"), "working");
    // An absolute path bypasses the base, which would have given "base".
    EXPECT_EQ(*read_file_to_string(dir / "both"), "working");
    EXPECT_EQ(read_file_to_string("absent").error().message, "Failed to open file: absent");
    // A folder can be opened but not read, hence the other message.
    EXPECT_EQ(read_file_to_string("assets").error().message, "Failed to read file: assets");
}

}  // namespace
}  // namespace tindral::render
