#pragma once

#include "sdk/plugin.h"

namespace tindral::plugin {

const TindralPluginExports& aurora_exports();

}  // namespace tindral::plugin
