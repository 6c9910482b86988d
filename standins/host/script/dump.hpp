#pragma once

#include "base/json.hpp"
#include "host/core/host_core.hpp"

namespace tindral::host {

/// All that the user could see, as docs/script-mode.md describes it.
Json dump(const HostCore& core);

}  // namespace tindral::host
