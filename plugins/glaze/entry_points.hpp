#pragma once

#include "sdk/plugin.h"

namespace glaze {

const TindralPluginExports& plugin_exports();

}  // namespace glaze
