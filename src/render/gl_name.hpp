// Owners of OpenGL object names. Making, resetting and destroying one that holds a name needs its
// context current.
#pragma once

#include <glad/gl.h>

#include <utility>

namespace tindral::render {

enum class GlKind { Buffer, Framebuffer, Program, Query, Shader, Texture, VertexArray };

// A move-only holder of one name, where 0 stands for none. The kind is a template parameter, so a
// texture cannot be assigned to a buffer, and it selects the GL calls that make and delete the
// name.
template <GlKind Kind>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : name_(name) {}
    GlName(GlName&& other) noexcept : name_(other.release()) {}
    // The source is emptied before the old name here is deleted. Moving a holder of 5 onto itself
    // is harmless: release() returns 5 and leaves 0, then reset(5) finds 0, deletes nothing and
    // stores 5 again.
    GlName& operator=(GlName&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~GlName() { reset(); }

    // Shaders are excluded because glCreateShader needs a stage; wrap its result with the
    // constructor instead.
    static GlName create() requires(Kind != GlKind::Shader) {
        GLuint name = 0;
        switch (Kind) {
            case GlKind::Buffer: glGenBuffers(1, &name); break;
            case GlKind::Framebuffer: glGenFramebuffers(1, &name); break;
            case GlKind::Program: name = glCreateProgram(); break;
            case GlKind::Query: glGenQueries(1, &name); break;
            case GlKind::Texture: glGenTextures(1, &name); break;
            case GlKind::VertexArray: glGenVertexArrays(1, &name); break;
            case GlKind::Shader: break;
        }
        return GlName(name);
    }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }

    /// Gives the name up without a GL call, as is needed when its context is gone.
    GLuint release() { return std::exchange(name_, 0); }

    // Takes ownership of the replacement, which must not be the name already held: that one gets
    // deleted.
    void reset(GLuint replacement = 0) {
        const GLuint name = std::exchange(name_, replacement);
        // An empty holder makes no GL call, so one that was moved from or released can be
        // destroyed without a context.
        if (name == 0) {
            return;
        }
        switch (Kind) {
            case GlKind::Buffer: glDeleteBuffers(1, &name); break;
            case GlKind::Framebuffer: glDeleteFramebuffers(1, &name); break;
            case GlKind::Program: glDeleteProgram(name); break;
            case GlKind::Query: glDeleteQueries(1, &name); break;
            case GlKind::Shader: glDeleteShader(name); break;
            case GlKind::Texture: glDeleteTextures(1, &name); break;
            case GlKind::VertexArray: glDeleteVertexArrays(1, &name); break;
        }
    }

private:
    GLuint name_ = 0;
};

using GlBuffer = GlName<GlKind::Buffer>;
using GlFramebuffer = GlName<GlKind::Framebuffer>;
using GlProgram = GlName<GlKind::Program>;
using GlQuery = GlName<GlKind::Query>;
using GlShader = GlName<GlKind::Shader>;
using GlTexture = GlName<GlKind::Texture>;
using GlVertexArray = GlName<GlKind::VertexArray>;

}  // namespace tindral::render
