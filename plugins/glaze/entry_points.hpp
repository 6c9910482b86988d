#pragma once

#include "sdk/plugin.h"

namespace glaze {

const TindralPluginExports& plugin_exports();

/// True while a user's shader waits for its check in a child process. Tests wait on it.
bool checks_pending();

}  // namespace glaze
