/*
 * Looks up OpenGL functions by name and feeds them to glad.
 */
#include "sdk/gl_loader.hpp"

#include <dlfcn.h>
#include <glad/gl.h>

namespace tindral::sdk {

void* plugin_gl_loader(const char* name) {
    static void* const libgl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
    // In glibc a null handle means RTLD_DEFAULT, so dlsym would search the whole process instead
    // of failing.
    return libgl != nullptr ? dlsym(libgl, name) : nullptr;
}

bool load_gl() {
    const auto lookup = [](const char* name) {
        return reinterpret_cast<GLADapiproc>(plugin_gl_loader(name));
    };
    return gladLoadGL(lookup) != 0;
}

}  // namespace tindral::sdk
