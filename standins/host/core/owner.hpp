#pragma once

#include "sdk/plugin.h"

namespace tindral::host {

/// The plugin that made something. All that it owns goes when it stops.
using Owner = const TindralHost*;

}  // namespace tindral::host
