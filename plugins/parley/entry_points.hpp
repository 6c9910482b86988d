/*
 * Gives the host the table of functions that run the plugin.
 */
#pragma once

#include "sdk/plugin.h"

namespace tindral::plugin::parley {

const TindralPluginExports& plugin_exports();

}  // namespace tindral::plugin::parley
