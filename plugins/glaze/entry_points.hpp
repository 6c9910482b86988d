#pragma once

#include "sdk/plugin.h"

namespace glaze {

const TindralPluginExports& plugin_exports();

/// True while the shader folder is being listed or a user's shader waits for its check in a child
/// process. Tests wait on it.
bool busy();

}  // namespace glaze
