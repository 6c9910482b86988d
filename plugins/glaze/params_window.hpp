#pragma once

#include "glaze/effect.hpp"
#include "sdk/host.hpp"

namespace glaze {

/// The floating window with a slider for each tunable of one effect.
///
/// The host does not say when the user closes it, so until `close` it still counts as open.
class ParamsWindow {
public:
    explicit ParamsWindow(tindral::sdk::Host host) : host_(host) {}
    ParamsWindow(const ParamsWindow&) = delete;
    ParamsWindow& operator=(const ParamsWindow&) = delete;

    bool is_open() const { return param_window_ >= 0; }
    bool shows(std::uint32_t effect_id) const { return is_open() && param_effect_ == effect_id; }

    /// Replaces the open window. An effect without tunables gets a notice instead.
    void open_params_panel(const EffectEntry& effect);
    /// Closes the window if it shows this effect, and else opens it.
    void toggle(const EffectEntry& effect);
    void close();

private:
    void on_param_change(int window, const char* name, const char* value_text) const;

    tindral::sdk::Host host_;
    int param_window_ = -1;
    std::uint32_t param_effect_ = 0;
};

}  // namespace glaze
