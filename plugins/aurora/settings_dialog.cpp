/*
 * Builds the settings dialog through the host's UI calls and writes each change straight into the
 * shared model. Opening creates one row for each setting, and the host then calls back with a
 * slider's binding or with the dialog object itself. `dialog_` is negative while no dialog is
 * known. The bindings have to outlive the sliders that point to them, so both are given up
 * together, after the dialog has closed.
 */
#include "aurora/settings_dialog.hpp"

#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 300;
constexpr float kColumnSpacing = 12;
constexpr float kRowSpacing = 8;

constexpr std::array kBarCounts{"4", "8", "16", "32", "64", "128", "256", "512"};
// Stands for "64", which is shown when the present count is not in the list, such as 100. The
// model keeps its own count until the user selects one.
constexpr int kUsualBarCountIndex = 4;

int bar_count_index(std::int32_t count) {
    const auto found = std::ranges::find(kBarCounts, std::to_string(count));
    return found != kBarCounts.end() ? static_cast<int>(found - kBarCounts.begin())
                                     : kUsualBarCountIndex;
}

std::string value_text(float value) {
    return sdk::format("%.1f", value);
}

}  // namespace

void SettingsDialog::open_settings() {
    // A dialog that the user has closed still has its handle here. Without this step it would pass
    // for open, and no new one would appear.
    tick();
    if (dialog_ >= 0) {
        return;
    }
    dialog_ = host_.ui_create_dialog("Aurora Settings", kWidth, kHeight, TINDRAL_WINDOW_FIXED);
    if (dialog_ < 0) {
        host_.log_error("Failed to create settings dialog");
        return;
    }
    build_settings_tree();
}

void SettingsDialog::close_settings() {
    if (dialog_ >= 0) {
        host_.ui_close_dialog(dialog_);
        // Follows the close, since until then a slider could still call a binding.
        forget();
    }
}

// A host that cannot say whether the dialog is open may still show it, and its sliders hold the
// bindings: only a host that answers "closed" lets them go.
void SettingsDialog::tick() {
    if (dialog_ >= 0 && host_.has(&TindralHostApi::ui_dialog_is_open) &&
        host_.ui_dialog_is_open(dialog_) == 0) {
        forget();
    }
}

void SettingsDialog::forget() {
    dialog_ = -1;
    bindings_.clear();
}

void SettingsDialog::build_settings_tree() {
    host_.ui_begin_dialog_update(dialog_);
    // A braced list is evaluated from left to right, so the rows and their bindings are created in
    // the order in which they are written.
    const TindralNode column = widgets_.column(
        kColumnSpacing, {slider_row(kSmoothing), slider_row(kBarOpacity), slider_row(kPeakGravity),
                         slider_row(kLineThickness), host_.ui_create_spacer(0), bars_row()});
    host_.ui_set_dialog_root(dialog_, column);
    host_.ui_end_dialog_update(dialog_);
}

TindralNode SettingsDialog::slider_row(const Adjustable& setting) {
    const float value = setting.value(model_.config);
    const TindralNode value_label = widgets_.note(value_text(value));
    const TindralNode slider =
        host_.ui_create_slider(setting.range.min, setting.range.max, value, setting.slider_step);
    // A list never moves its elements, so the address given to the host below stays good while
    // later rows add theirs. In a vector, growth would leave it dangling.
    bindings_.push_back({*this, setting, value_label});
    host_.ui_on_value_change(slider, sdk::method<&SliderBinding::on_slider_change>,
                             &bindings_.back());
    return widgets_.row(kRowSpacing,
                        {widgets_.label(setting.label), widgets_.separator(), slider, value_label});
}

TindralNode SettingsDialog::bars_row() {
    const TindralNode counts =
        widgets_.dropdown(kBarCounts, bar_count_index(model_.config.num_bars),
                          sdk::method<&SettingsDialog::on_bars_select>, this);
    return widgets_.row(kRowSpacing, {widgets_.label("Bars"), widgets_.separator(), counts});
}

void SettingsDialog::on_bars_select(int index) {
    if (index >= 0 && index < std::ssize(kBarCounts)) {
        // Choosing the present count again changes nothing, so the bars do not restart.
        model_.set_bar_count(std::stoi(kBarCounts[index]));
    }
}

void SettingsDialog::SliderBinding::on_slider_change(float value) const {
    setting.value(dialog.model_.config) = value;
    dialog.host_.ui_set_text(value_label, value_text(value));
    // The processor works on its own copy of the configuration, so a setting that it uses takes
    // effect only with a rebuild, which also drops the bars to zero.
    if (setting.rebuild_processor) {
        dialog.model_.rebuild_processor_state();
    }
}

}  // namespace tindral::plugin
