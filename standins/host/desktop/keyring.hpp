#pragma once

#include <memory>
#include <string>

#include "host/core/vault.hpp"
#include "render/expected.hpp"

namespace tindral::host {

/// The desktop's keyring as a vault, or the reason why there is none.
Expected<std::shared_ptr<Vault>, std::string> open_keyring();

}  // namespace tindral::host
