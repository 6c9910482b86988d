/*
 * Declares access to the function table through which the host drives the plugin.
 */
#pragma once

#include "sdk/plugin.h"

namespace tindral::plugin {

const TindralPluginExports& plugin_exports();

}  // namespace tindral::plugin
