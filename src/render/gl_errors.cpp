/*
 * Clears GL errors left by earlier code and logs new ones, so that a caller discards first and
 * checks after its own calls.
 */
#include "render/gl_errors.hpp"

#include <glad/gl.h>

#include <string>

#include "debug/logger.hpp"
#include "sdk/text.hpp"

namespace tindral::render {

void discard_gl_errors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void check_gl(const char* call, const char* argument_name, long argument) {
    // Reading the error also clears it, so a later check does not log it again.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        const std::string arguments =
            argument_name != nullptr ? sdk::format("(%s%ld)", argument_name, argument) : "";
        TINDRAL_LOG(Error, Gl, "ERR after %s%s: 0x%04X", call, arguments.c_str(), error);
    }
}

}  // namespace tindral::render
