/*
 * Copies a picture's planes into textures and draws them as one rectangle, with the colour
 * conversion handed to the shader as a matrix. PictureTextures keeps the textures together with a
 * description of the picture they were filled from, and PictureQuad takes its uniforms from that
 * description. Upload a picture before drawing it. Textures are replaced only when the shape
 * changes; matrix, range and depth are refreshed at every upload.
 */
#include "render/picture_quad.hpp"

#include <cstddef>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "render/colour_conversion.hpp"
#include "render/gl_errors.hpp"
#include "render/texture.hpp"

namespace tindral::render {
namespace {

constexpr const char* kVertexShader =
#include "shaders/quad.vert.glsl.inc"
    ;
constexpr const char* kFragmentShader =
#include "shaders/picture.frag.glsl.inc"
    ;

constexpr std::array<const char*, 3> kPlaneUniforms{"u_plane0", "u_plane1", "u_plane2"};

struct TexelFormat {
    GLint internal;
    GLenum format;
    GLenum type;
    int bytes;  ///< of one pixel
};

// Chooses matching storage and transfer formats for one plane. The second plane of a 10-bit
// TwoPlanes picture has two channels of two bytes, which gives GL_RG16 and 4 bytes a pixel.
TexelFormat texel_format(const Picture& picture, int plane) {
    const int channels = plane_channels(picture.layout, plane);
    // RGBA is held as four 8-bit channels whatever the bits field says.
    const bool deep = picture.bits > 8 && picture.layout != PlaneLayout::Rgba;
    const GLenum type = deep ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
    const int bytes = channels * (deep ? 2 : 1);
    switch (channels) {
        case 1: return {deep ? GL_R16 : GL_R8, GL_RED, type, bytes};
        case 2: return {deep ? GL_RG16 : GL_RG8, GL_RG, type, bytes};
        default: return {GL_RGBA8, GL_RGBA, type, bytes};
    }
}

// Compares what decides texture size and format. Depths of 10 and 12 bits both use 16-bit textures
// and so count as equal; matrix and range are left out because they affect only the uniforms.
bool same_shape(const Picture& a, const Picture& b) {
    return a.layout == b.layout && a.size == b.size && (a.bits > 8) == (b.bits > 8) &&
           a.chroma_shift_x == b.chroma_shift_x && a.chroma_shift_y == b.chroma_shift_y;
}

/// Rows are read at the picture's own stride, whatever the caller had set.
class UnpackRows {
public:
    UnpackRows() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length_);
        // With an alignment of 4, GL would take rows of 1366 one-byte pixels to be 1368 bytes
        // apart and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    UnpackRows(const UnpackRows&) = delete;
    UnpackRows& operator=(const UnpackRows&) = delete;
    ~UnpackRows() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length_);
    }

private:
    GLint alignment_ = 4;
    GLint row_length_ = 0;
};

/// The chroma planes span the picture, each sample at the middle of its group across, and down at
/// the lower of its two rows, where FFmpeg's own conversion takes them to be.
glm::vec2 chroma_offset(const Picture& shape) {
    // With shift 1 there are two rows to a sample, and the shift is 0.5 - 0.25 = 0.25 of a chroma
    // row, divided by the plane height to give texture units. With shift 0 it is zero.
    const float rows = static_cast<float>(1 << shape.chroma_shift_y);
    return {0, -(0.5F - 0.5F / rows) / static_cast<float>(plane_size(shape, 1).height)};
}

}  // namespace

bool PictureTextures::fit(const Picture& picture) const {
    // The first texture stands for all, since allocate() fills from plane 0 and reset() and
    // abandon() empty the whole array. Without this test a picture of default shape would fit an
    // empty holder.
    return textures_[0] && same_shape(picture, shape_);
}

void PictureTextures::upload(const Picture& picture) {
    if (!fit(picture)) {
        allocate(picture);
    }
    // These may differ between pictures that share textures, so they are copied even when nothing
    // was allocated; otherwise the next draw would convert with the previous picture's values.
    shape_.matrix = picture.matrix;
    shape_.range = picture.range;
    shape_.bits = picture.bits;
    // Lives to the end of the function, so the caller's unpack settings return after the last
    // plane.
    const UnpackRows rows;
    for (int plane = 0; plane < plane_count(picture.layout); ++plane) {
        const TexelFormat texel = texel_format(picture, plane);
        const Size size = plane_size(picture, plane);
        const Plane& source = picture.planes.at(plane);
        glBindTexture(GL_TEXTURE_2D, textures_.at(plane).get());
        // GL counts row length in pixels, not bytes: a stride of 3840 at 4 bytes a pixel becomes
        // 960. The stride must divide evenly, or the rows would drift.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, source.stride / texel.bytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, texel.format, texel.type,
                        source.data);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void PictureTextures::allocate(const Picture& picture) {
    // Comes first because it also clears shape_, and because a layout with fewer planes must leave
    // the remaining names at 0.
    reset();
    shape_ = picture;
    // The pointers belong to the caller's picture and are not kept beyond the upload.
    shape_.planes = {};
    for (int plane = 0; plane < plane_count(picture.layout); ++plane) {
        const TexelFormat texel = texel_format(picture, plane);
        const Size size = plane_size(picture, plane);
        textures_.at(plane) = make_texture(texel.internal, size.width, size.height, texel.format,
                                           texel.type, nullptr);
    }
}

void PictureTextures::reset() {
    for (GlTexture& texture : textures_) {
        texture.reset();
    }
    shape_ = {};
}

void PictureTextures::abandon() {
    for (GlTexture& texture : textures_) {
        texture.release();
    }
    shape_ = {};
}

std::array<GLuint, 3> PictureTextures::names() const {
    return {textures_[0].get(), textures_[1].get(), textures_[2].get()};
}

Expected<PictureQuad, RenderError> PictureQuad::create() {
    auto program = load_shader_program(kVertexShader, kFragmentShader);
    if (!program) {
        return unexpected(program.error());
    }
    // The program is moved out because it has a single owner. The vertex objects are made in the
    // constructor, hence only once the shaders have linked.
    return PictureQuad(*std::move(program));
}

PictureQuad::PictureQuad(ShaderProgram program) : program_(std::move(program)) {}

void PictureQuad::draw(const PictureTextures& textures, const Rect& target, Size viewport) {
    draw_corners(textures, QuadVertices::corners(target), viewport);
}

void PictureQuad::draw_corners(const PictureTextures& textures, const QuadVertices::Strip& corners,
                               Size viewport) {
    // Errors pending from earlier code would otherwise be logged against the calls below.
    discard_gl_errors();
    set_uniforms(textures.shape(), viewport);
    const std::array<GLuint, 3> names = textures.names();
    // Counts down 2, 1, 0 so that unit 0 is the active one afterwards. The test precedes the
    // decrement because the index is unsigned and could never be below zero.
    for (std::size_t plane = names.size(); plane-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, names.at(plane));
        check_gl("glBindTexture", "", names.at(plane));
    }
    vertices_.draw(corners);
    for (std::size_t plane = names.size(); plane-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + plane);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

void PictureQuad::set_uniforms(const Picture& shape, Size viewport) {
    // Must precede the setters, which write to whichever program is in use.
    glUseProgram(program());
    check_gl("glUseProgram", "", program());
    program_.set_mat4("u_projection", pixel_projection(static_cast<float>(viewport.width),
                                                       static_cast<float>(viewport.height)));
    check_gl("glUniformMatrix4fv", "loc=", program_.uniform_location("u_projection"));
    // Sampler n reads texture unit n, the same pairing that draw_corners() uses when it binds.
    for (int plane = 0; plane < 3; ++plane) {
        program_.set_int(kPlaneUniforms.at(plane), plane);
    }
    check_gl("glUniform1i", "loc=", program_.uniform_location("u_plane0"));
    // The shader gets the enumerator's number, 0 for Rgba up to 2 for TwoPlanes, so the order of
    // PlaneLayout matters to it.
    program_.set_int("u_layout", static_cast<int>(shape.layout));
    program_.set_mat4("u_conversion", yuv_to_rgb(shape.matrix, shape.range, shape.bits));
    program_.set_vec2("u_chroma_offset", chroma_offset(shape));
}

void PictureQuad::abandon() {
    program_.abandon();
    vertices_.abandon();
}

}  // namespace tindral::render
