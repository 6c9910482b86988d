#pragma once

#include "aurora/config.hpp"
#include "aurora/spectrum_processor.hpp"

namespace tindral::plugin {

/// All that the actions, the widgets and the pane state read and change.
struct SpectrumModel {
    SpectrumConfig config{};
    bool visible = true;
    SpectrumProcessor processor{};

    /// Hands the configuration to the processor, whose bars start again from zero.
    void rebuild_processor_state() { processor.init(config.processor_config()); }

    /// False when that is the number already.
    bool set_bar_count(std::int32_t count) {
        if (count == config.num_bars) {
            return false;
        }
        config.num_bars = count;
        rebuild_processor_state();
        return true;
    }
};

}  // namespace tindral::plugin
