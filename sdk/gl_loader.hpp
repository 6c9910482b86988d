#pragma once

namespace tindral::sdk {

/// The address of a named entry point of "libGL.so.1", or null. The library is opened once, and a
/// failure is not retried.
void* plugin_gl_loader(const char* name);

/// Fills this library's table of OpenGL functions. Fails without a current context.
bool load_gl();

}  // namespace tindral::sdk
