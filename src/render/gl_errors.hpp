#pragma once

namespace tindral::render {

/// Others' errors must not be taken for ours. The bound is for a driver that reports a lost context
/// without end.
void discard_gl_errors();

/// Logs the pending GL error, if any, after `call`, with one named argument when there is one.
void check_gl(const char* call, const char* argument_name = nullptr, long argument = 0);

}  // namespace tindral::render
