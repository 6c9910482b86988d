#pragma once

#include <span>
#include <string>

#include "aurora/spectrum_model.hpp"

namespace tindral::plugin {

struct SpectrumAction {
    const char* id;
    const char* label;
    /// Returns the line for the log; an empty one when there is nothing to tell.
    std::string (*run)(SpectrumModel& model);
};

std::span<const SpectrumAction> spectrum_actions();

}  // namespace tindral::plugin
