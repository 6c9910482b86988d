#pragma once

#include "castway/workers/endpoints.hpp"
#include "sdk/plugin.h"

namespace tindral::plugin::castway {

/// The plugin's entry points. From its next start on it looks for the web services at `endpoints`.
const TindralPluginExports& plugin_exports(Endpoints endpoints = {});

}  // namespace tindral::plugin::castway
