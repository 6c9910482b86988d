#pragma once

#include <optional>
#include <string>

#include "castway/resolve/resolve_models.hpp"

namespace tindral::plugin::castway {

struct VariantChoice {
    std::optional<int> index;  ///< nothing when no variant can be played
    std::string reason;        ///< for the log
    std::string warning;       ///< set when the policy could not be met and `Auto` chose instead
};

/// Never chooses a variant without an address, nor a silent one: the player takes a single input.
VariantChoice select_variant_for_policy(const ResolvedMediaSource& source, QualityPolicy policy);

}  // namespace tindral::plugin::castway
