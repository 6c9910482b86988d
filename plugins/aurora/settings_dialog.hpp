#pragma once

#include <list>

#include "aurora/adjustables.hpp"
#include "aurora/spectrum_model.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin {

/// Sliders for the adjustable numbers and a choice of bar counts. They show the values that held
/// when the dialog was opened.
class SettingsDialog {
public:
    SettingsDialog(sdk::Host host, SpectrumModel& model) : host_(host), model_(model) {}
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    /// Leaves an open dialog as it is.
    void open_settings();
    void close_settings();
    /// Forgets a dialog that the user has closed.
    void tick();

private:
    struct SliderBinding {
        SettingsDialog& dialog;
        const Adjustable& setting;
        TindralNode value_label;

        void on_slider_change(float value) const;
    };

    void build_settings_tree();
    TindralNode slider_row(const Adjustable& setting);
    TindralNode bars_row();
    void on_bars_select(int index);
    void forget();

    sdk::Host host_;
    sdk::Widgets widgets_{host_};
    SpectrumModel& model_;
    int dialog_ = -1;
    std::list<SliderBinding> bindings_;  ///< the sliders hold their addresses
};

}  // namespace tindral::plugin
