/*
 * Gives access to the plugin's table of entry points.
 */
#pragma once

#include "sdk/plugin.h"

namespace tindral::plugin::timbre {

const TindralPluginExports& plugin_exports();

}  // namespace tindral::plugin::timbre
