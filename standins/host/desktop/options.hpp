#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/expected.hpp"

namespace tindral::host {

struct Options {
    std::vector<std::string> plugins;  ///< empty for all five
    std::optional<std::string> script;
    bool help = false;
};

/// The error is a sentence for the user.
Expected<Options, std::string> parse_options(std::span<char* const> arguments);

extern const char* const kUsage;

}  // namespace tindral::host
