// The text that the host keeps with the spectrum's pane: the most used settings, as flat JSON.
#pragma once

#include <string>

#include "aurora/spectrum_model.hpp"

namespace tindral::plugin {

std::string format_pane_state(const SpectrumModel& model);

/// Takes whatever settings it can find in the text, JSON or not, holds them to the configuration's
/// limits and restarts the processor.
void apply_pane_state(const char* text, SpectrumModel& model);

}  // namespace tindral::plugin
