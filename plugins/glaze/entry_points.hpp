#pragma once

#include "sdk/plugin.h"

namespace glaze {

const TindralPluginExports& exports();

}  // namespace glaze
