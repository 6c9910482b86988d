#pragma once

#include "sdk/plugin.h"

namespace tindral::plugin::timbre {

const TindralPluginExports& exports();

}  // namespace tindral::plugin::timbre
