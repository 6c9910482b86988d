/*
 * Defines the actions that change the spectrum's settings while it runs. Each table entry pairs an
 * id and a label with a function that edits the model and returns the line to log. Numeric
 * settings go through step(), which takes its range and increment from an Adjustable, and modes go
 * through cycle(). The bar count is the exception: it is doubled or halved and handed to the
 * model's own setter.
 */
#include "aurora/actions.hpp"

#include "aurora/adjustables.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

enum class Direction { Up, Down };

/// Holds the value only at the end that it moves towards: the configuration allows more than the
/// range, and one step should not jump.
float step(SpectrumModel& model, const Adjustable& setting, Direction direction) {
    float& value = setting.value(model.config);
    // A smoothing of 80 from the configuration, above the range's 60, steps down to 78, not to 60.
    // Stepping up from 80 gives 60.
    value = direction == Direction::Up ? std::min(value + setting.action_step, setting.range.max)
                                       : std::max(value - setting.action_step, setting.range.min);
    // Without this the processor would go on using its old copy of the value.
    if (setting.rebuild_processor) {
        model.rebuild_processor_state();
    }
    return value;
}

template <class Mode>
const char* cycle(Mode& mode, std::size_t mode_count) {
    // Wraps after the last mode: with five colour modes, 4 becomes (4 + 1) % 5 = 0. The count must
    // match the enumerators, or name_of would read outside its table.
    mode = static_cast<Mode>((static_cast<std::size_t>(mode) + 1) % mode_count);
    return name_of(mode);
}

std::string toggle(SpectrumModel& model) {
    model.visible = !model.visible;
    return model.visible ? "Spectrum visible" : "Spectrum hidden";
}

std::string next_color_mode(SpectrumModel& model) {
    // Only the mode changes here; the gradient stays as it was, also on reaching mesh.
    return sdk::format("Color mode: %s", cycle(model.config.color.mode, kColorModeNames.size()));
}

std::string next_draw_mode(SpectrumModel& model) {
    return sdk::format("Draw mode: %s", cycle(model.config.draw_mode, kDrawModeNames.size()));
}

std::string toggle_peaks(SpectrumModel& model) {
    model.config.show_peaks = !model.config.show_peaks;
    return model.config.show_peaks ? "Peaks ON" : "Peaks OFF";
}

// The direction is a template argument because the table holds plain function pointers that
// receive nothing but the model.
template <Direction Way>
std::string step_smoothing(SpectrumModel& model) {
    return sdk::format("Smoothing: %.1f Hz", step(model, kSmoothing, Way));
}

template <Direction Way>
std::string step_bars(SpectrumModel& model) {
    const std::int32_t before = model.config.num_bars;
    // Held to 4 and 512: 300 doubled gives 512, and 5 halved gives 2, which becomes 4.
    const std::int32_t count = kBarCountLimits.hold(Way == Direction::Up ? before * 2 : before / 2);
    // When the model turns the count down, the empty line means that nothing is logged.
    return model.set_bar_count(count) ? sdk::format("Bars: %d", count) : "";
}

template <Direction Way>
std::string step_opacity(SpectrumModel& model) {
    return sdk::format("Bar opacity: %.0f%%", 100 * step(model, kBarOpacity, Way));
}

template <Direction Way>
std::string step_gravity(SpectrumModel& model) {
    return sdk::format("Peak gravity: %.1f", step(model, kPeakGravity, Way));
}

template <Direction Way>
std::string step_thickness(SpectrumModel& model) {
    return sdk::format("Line thickness: %.1f px", step(model, kLineThickness, Way));
}

using enum Direction;

constexpr SpectrumAction kActions[] = {
    {"aurora.toggle", "Show/hide aurora", toggle},
    {"aurora.color_mode", "Cycle color mode (frequency/amplitude/solid/theme/mesh)",
     next_color_mode},
    {"aurora.draw_mode", "Cycle draw mode (bars/line/dotted)", next_draw_mode},
    {"aurora.toggle_peaks", "Toggle peak hold indicators", toggle_peaks},
    {"aurora.sensitivity_up", "Increase smoothing speed", step_smoothing<Up>},
    {"aurora.sensitivity_down", "Decrease smoothing speed", step_smoothing<Down>},
    {"aurora.bars_increase", "Double the number of frequency bars", step_bars<Up>},
    {"aurora.bars_decrease", "Halve the number of frequency bars", step_bars<Down>},
    {"aurora.opacity_up", "Increase bar opacity", step_opacity<Up>},
    {"aurora.opacity_down", "Decrease bar opacity", step_opacity<Down>},
    {"aurora.gravity_up", "Increase peak fall gravity", step_gravity<Up>},
    {"aurora.gravity_down", "Decrease peak fall gravity", step_gravity<Down>},
    {"aurora.line_thickness_up", "Increase line thickness (line/dotted modes)", step_thickness<Up>},
    {"aurora.line_thickness_down", "Decrease line thickness (line/dotted modes)",
     step_thickness<Down>},
};

}  // namespace

// The entries live as long as the program, so pointers to them can be given to the host as action
// data.
std::span<const SpectrumAction> spectrum_actions() {
    return kActions;
}

}  // namespace tindral::plugin
