/*
 * Builds the docked panel and keeps its widgets and the shared model in step. Changes run both
 * ways: widget callbacks write into the model, and `tick` pushes into the widgets whatever differs
 * from the values last written there. `open_panel` creates the node tree that `tick` relies on,
 * and `close_panel` discards it, so `tick` does nothing in between. Drawing takes a separate path:
 * the surface's callback hands the model's processor and config to the borrowed renderer.
 */
#include "aurora/spectrum_widget_controller.hpp"

#include <glm/mat4x4.hpp>

#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

constexpr float kSizeOfWholeWindow = 40;
constexpr float kSpacing = 8;
constexpr float kHeaderHeight = 32;
constexpr float kFooterHeight = 24;
constexpr float kSurfaceWidth = 400;
constexpr float kSurfaceHeight = 200;

// In the order of the modes' values.
constexpr std::array kDrawModes{"bars", "line", "dots"};
// The position in each list is cast to the enum and back. A new mode needs its entry at the
// matching position, and an index past the end of the list is refused by the select handlers.
constexpr std::array kColorModes{"freq", "ampl", "solid", "theme", "mesh"};

std::string bars_text(const SpectrumConfig& config) {
    return sdk::format("%d bars", config.num_bars);
}

const char* peaks_text(const SpectrumConfig& config) {
    return config.show_peaks ? "peaks:on" : "peaks:off";
}

/// Whether `value` is news; from now on it is not.
template <class T>
bool changed(std::optional<T>& shown, T value) {
    // `exchange` stores the new value and yields the old one for the comparison. An empty optional
    // differs from every value, so the first call after a reset reports a change; a second call
    // with the same value does not.
    return std::exchange(shown, value) != value;
}

}  // namespace

int SpectrumWidgetController::open_panel() {
    if (panel_ >= 0) {
        return panel_;
    }
    // A configured size of 10 gives 10 / 40 = 0.25, and 40 gives 1.
    const float fraction = static_cast<float>(model_.config.size) / kSizeOfWholeWindow;
    const int panel = host_.ui_create_panel(model_.config.position, "Aurora", fraction);
    if (panel < 0) {
        host_.log_error("Failed to create widget panel");
        return -1;
    }
    // Must be set before `build_tree`, which passes it to the host.
    panel_ = panel;
    build_tree();
    return panel_;
}

void SpectrumWidgetController::close_panel() {
    if (panel_ >= 0) {
        // `exchange` resets the member before the host call begins, so code that runs during the
        // call already sees the panel as closed.
        host_.ui_close_panel(std::exchange(panel_, -1));
        settings_dialog_.close_settings();
        // Drops the node ids together with the shown values. After a reopening, the first `tick`
        // therefore writes every mode into the new widgets.
        tree_ = {};
    }
}

void SpectrumWidgetController::tick() {
    if (panel_ < 0) {
        return;
    }
    settings_dialog_.tick();

    const SpectrumConfig& config = model_.config;
    // A choice made in the dropdown changes the model but not the shown value, so the next `tick`
    // writes that same selection back once and then rests.
    if (changed(tree_.shown_draw_mode, config.draw_mode)) {
        host_.ui_set_selected(tree_.draw_dropdown, static_cast<int>(config.draw_mode));
    }
    if (changed(tree_.shown_color_mode, config.color.mode)) {
        host_.ui_set_selected(tree_.color_dropdown, static_cast<int>(config.color.mode));
    }
    if (changed(tree_.shown_peaks, config.show_peaks)) {
        host_.ui_set_checked(tree_.peaks_toggle, config.show_peaks);
    }
    // The labels have no shown value to compare with, so they are written on every tick.
    host_.ui_set_text(tree_.bars_label, bars_text(config));
    host_.ui_set_text(tree_.peaks_label, peaks_text(config));
}

void SpectrumWidgetController::build_tree() {
    // The parts are created first because the dock layout takes their nodes; the whole
    // construction lies between one begin and one end of the update.
    host_.ui_begin_update(panel_);
    const TindralNode header = build_header();
    const TindralNode body = build_surface();
    const TindralNode footer = build_footer();
    host_.ui_set_panel_root(
        panel_, host_.ui_create_dock_layout(header, body, footer, kHeaderHeight, kFooterHeight));
    host_.ui_end_update(panel_);
}

TindralNode SpectrumWidgetController::build_header() {
    using Self = SpectrumWidgetController;
    const SpectrumConfig& config = model_.config;
    // The callback gets `this` as its target, so the controller must stay at the same address
    // while the panel can call it. The same holds for the settings dialog, a member whose address
    // goes to the button.
    tree_.draw_dropdown = widgets_.dropdown(kDrawModes, static_cast<int>(config.draw_mode),
                                            sdk::method<&Self::on_draw_mode_select>, this);
    tree_.color_dropdown = widgets_.dropdown(kColorModes, static_cast<int>(config.color.mode),
                                             sdk::method<&Self::on_color_mode_select>, this);
    tree_.peaks_toggle = host_.ui_create_toggle("Peaks", config.show_peaks);
    host_.ui_on_toggle(tree_.peaks_toggle, sdk::method<&Self::on_peaks_toggle>, this);
    const TindralNode settings =
        widgets_.button("Settings", TINDRAL_BUTTON_QUIET,
                        sdk::method<&SettingsDialog::open_settings>, &settings_dialog_);
    return widgets_.row(kSpacing,
                        {widgets_.title("Aurora"), widgets_.separator(), tree_.draw_dropdown,
                         tree_.color_dropdown, tree_.peaks_toggle, settings});
}

TindralNode SpectrumWidgetController::build_surface() {
    const TindralNode surface = host_.ui_create_render_surface(kSurfaceWidth, kSurfaceHeight);
    host_.ui_on_render(surface, sdk::method<&SpectrumWidgetController::on_render_surface>, this);
    return surface;
}

TindralNode SpectrumWidgetController::build_footer() {
    tree_.bars_label = widgets_.note(bars_text(model_.config));
    tree_.peaks_label = widgets_.note(peaks_text(model_.config));
    return widgets_.row(kSpacing, {tree_.bars_label, widgets_.separator(), tree_.peaks_label});
}

void SpectrumWidgetController::on_draw_mode_select(int index) {
    // With three draw modes, 0 to 2 are accepted; a negative index, such as one for no selection,
    // leaves the config as it was.
    if (index >= 0 && index < std::ssize(kDrawModes)) {
        model_.config.draw_mode = static_cast<DrawMode>(index);
    }
}

void SpectrumWidgetController::on_color_mode_select(int index) {
    if (index >= 0 && index < std::ssize(kColorModes)) {
        model_.config.color.mode = static_cast<ColorMode>(index);
    }
}

void SpectrumWidgetController::on_peaks_toggle(int checked) {
    model_.config.show_peaks = checked != 0;
}

void SpectrumWidgetController::on_render_surface(const TindralUiRenderContext* context) {
    if (!model_.visible) {
        return;
    }
    // The rectangle starts at the origin because the projection covers just this surface, not the
    // window around it.
    const app::PaneRect rect{0, 0, context->surface_width, context->surface_height};
    const glm::mat4 projection =
        render::pixel_projection(static_cast<float>(rect.w), static_cast<float>(rect.h));
    glEnable(GL_BLEND);
    // A source alpha of 0.25 mixes a quarter of the new colour with three quarters of what is
    // already there.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer_.render(model_.processor, rect, projection, model_.config);
    glDisable(GL_BLEND);
}

}  // namespace tindral::plugin
