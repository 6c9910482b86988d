#pragma once

#include <optional>

#include "aurora/settings_dialog.hpp"
#include "aurora/spectrum_renderer.hpp"

namespace tindral::plugin {

/// The docked panel: mode controls, the surface that the spectrum is drawn on, and a status line.
/// Its widgets write straight into the model.
class SpectrumWidgetController {
public:
    SpectrumWidgetController(sdk::Host host, SpectrumModel& model, SpectrumRenderer& renderer)
        : host_(host), model_(model), renderer_(renderer) {}

    /// Returns the id of the one panel; -1 when the host refuses it.
    int open_panel();
    /// Closes the settings dialog too.
    void close_panel();
    int panel() const { return panel_; }

    /// Lets the widgets follow what actions and restored panes have done to the model.
    void tick();

private:
    /// The widgets that follow the model, and what was last written into them.
    struct Tree {
        TindralNode draw_dropdown = 0;
        TindralNode color_dropdown = 0;
        TindralNode peaks_toggle = 0;
        TindralNode bars_label = 0;
        TindralNode peaks_label = 0;

        std::optional<DrawMode> shown_draw_mode{};
        std::optional<ColorMode> shown_color_mode{};
        std::optional<bool> shown_peaks{};
    };

    void build_tree();
    TindralNode build_header();
    TindralNode build_surface();
    TindralNode build_footer();

    void on_draw_mode_select(int index);
    void on_color_mode_select(int index);
    void on_peaks_toggle(int checked);
    void on_render_surface(const TindralUiRenderContext* context);

    sdk::Host host_;
    sdk::Widgets widgets_{host_};
    SpectrumModel& model_;
    SpectrumRenderer& renderer_;
    SettingsDialog settings_dialog_{host_, model_};
    int panel_ = -1;
    Tree tree_;
};

}  // namespace tindral::plugin
