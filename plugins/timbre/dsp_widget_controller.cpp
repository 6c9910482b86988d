/*
 * Runs a panel that shows and edits the host's playback effect chain. The constructor builds the
 * lasting widgets once; tick() then polls the meter and, where a dirty flag is set, reads the
 * catalog or the chain and refills the widgets that depend on it. Most edits go to the host and
 * set `chain_dirty_`, so the cached chain catches up on the next tick, while `selected_` is an
 * index into that cache. Slider rows are made anew for each selection, and their callbacks point
 * at bindings whose addresses must hold for as long as the sliders do.
 */
#include "timbre/dsp_widget_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::timbre {
namespace {

using Self = DspWidgetController;

constexpr float kWide = 8;
constexpr float kNarrow = 4;
constexpr float kTight = 2;
constexpr float kHeaderHeight = 40;
constexpr float kFooterHeight = 28;
constexpr float kChainMinWidth = 120;
constexpr float kChainWidth = 200;
constexpr float kChainMaxWidth = 350;

/// The dropdown's first option is its caption; the catalog follows.
constexpr int kCaptionOption = 0;
constexpr const char* kNoSelectionHint = "Select an effect to see parameters";

// The two floor values belong together: 20 * log10(0.001) is -60, so the reading does not jump at
// the threshold. Change one and the other must follow.
constexpr float kQuietestLevel = 0.001F;
constexpr float kQuietestDb = -60;

float decibels(float level) {
    // Silence takes the floor, as the logarithm of 0 is minus infinity. A level of 1 gives 0 dB,
    // and 0.5 gives about -6.
    return level > kQuietestLevel ? 20 * std::log10(level) : kQuietestDb;
}

std::string value_text(float value) {
    return sdk::format("%.2f", value);
}

}  // namespace

// The widgets' callbacks are handed `this`, so the controller must stay at its address while they
// can fire. Both dirty flags start set, which leaves the first loading of data to the first tick.
DspWidgetController::DspWidgetController(sdk::Host host, int panel) : host_(host), panel_(panel) {
    build_tree();
}

void DspWidgetController::tick() {
    poll_levels();
    // The catalog goes before the chain, because the parameter editor takes its labels and ranges
    // from the catalog.
    if (catalog_dirty_) {
        refresh_catalog();
        populate_add_dropdown();
    }
    if (chain_dirty_) {
        refresh_chain();
        rebuild_chain_list();
        rebuild_param_editor();
    }
}

// ---- The widgets that stay --------------------------------------------------------------------

void DspWidgetController::build_tree() {
    host_.ui_begin_update(panel_);
    const TindralNode header = build_header();
    const TindralNode chain_side = build_chain_side();
    const TindralNode param_side = build_param_side();
    const TindralNode body =
        host_.ui_create_split(chain_side, param_side, kChainMinWidth, kChainWidth, kChainMaxWidth);
    const TindralNode footer = build_footer();
    host_.ui_set_panel_root(
        panel_, host_.ui_create_dock_layout(header, body, footer, kHeaderHeight, kFooterHeight));
    host_.ui_end_update(panel_);
}

TindralNode DspWidgetController::build_header() {
    // Without options until the first tick has read the catalog.
    add_dropdown_ = host_.ui_create_dropdown();
    host_.ui_on_select(add_dropdown_, sdk::method<&Self::on_add_effect_select>, this);
    return widgets_.row(kWide, {widgets_.title("Timbre"), widgets_.separator(), add_dropdown_});
}

TindralNode DspWidgetController::build_chain_side() {
    chain_list_ = host_.ui_create_list();
    host_.ui_on_select(chain_list_, sdk::method<&Self::on_chain_select>, this);

    const auto button = [this](const char* label, TindralClickFn on_click) {
        return widgets_.button(label, TINDRAL_BUTTON_QUIET, on_click, this);
    };
    const TindralNode buttons =
        widgets_.row(kNarrow, {button("Remove", sdk::method<&Self::on_remove_effect>),
                               button("Bypass", sdk::method<&Self::on_bypass_effect>),
                               button("↑", sdk::method<&Self::on_move_up>),
                               button("↓", sdk::method<&Self::on_move_down>)});
    return widgets_.column(
        kNarrow, {widgets_.note("CHAIN"), chain_list_, host_.ui_create_spacer(0), buttons});
}

TindralNode DspWidgetController::build_param_side() {
    const TindralNode reset =
        widgets_.button("Reset", TINDRAL_BUTTON_QUIET, sdk::method<&Self::on_reset_params>, this);
    // The hint and the parameter rows share this side. The hint shows until rebuild_param_editor()
    // has rows to put in its place.
    hint_label_ = widgets_.note(kNoSelectionHint);
    param_column_ = host_.ui_create_column(kWide);
    return widgets_.column(
        kNarrow, {widgets_.row(kWide, {widgets_.note("PARAMETERS"), widgets_.separator(), reset}),
                  hint_label_, widgets_.fill(host_.ui_create_scroll(), {param_column_})});
}

TindralNode DspWidgetController::build_footer() {
    // This text stays for good when the host cannot report levels, since poll_levels() then
    // returns early.
    meter_label_ = widgets_.note("L:--.-- R:--.-- dB");
    return widgets_.row(kWide, {meter_label_, widgets_.separator(),
                                widgets_.note("Tab:focus  Space:bypass  Del:remove")});
}

// ---- Following the host -----------------------------------------------------------------------

// The text is what is compared, so that a level that creeps is shown as it goes. It is made in
// place, since this runs every frame.
void DspWidgetController::poll_levels() {
    if (!host_.has(&TindralHostApi::dsp_get_levels)) {
        return;
    }
    // The call fills in averages too, but the meter shows only the levels.
    Levels averages;
    host_.dsp_get_levels(TINDRAL_BUS_PLAYBACK, &levels_.left, &levels_.right, &averages.left,
                         &averages.right);
    // Zero-filled because the comparison below covers the whole array, including the bytes after
    // the terminator.
    MeterText text{};
    std::snprintf(text.data(), text.size(), "L:%.1f R:%.1f dB", decibels(levels_.left),
                  decibels(levels_.right));
    // A move from 0.5 to 0.501 still reads -6.0 and leaves the label alone. The shown text starts
    // as all zeros, so the first reading is always set.
    if (text != shown_meter_) {
        shown_meter_ = text;
        host_.ui_set_text(meter_label_, shown_meter_.data());
    }
}

void DspWidgetController::refresh_catalog() {
    catalog_ = fetch_catalog(host_);
    catalog_dirty_ = false;
}

void DspWidgetController::refresh_chain() {
    chain_ = fetch_chain(host_);
    // Keeps the selection inside a chain that has shrunk: with index 2 selected and two effects
    // left it becomes 1, and with none left -1. The size is cast before the subtraction, as an
    // unsigned 0 - 1 would wrap around.
    selected_ = std::min(selected_, static_cast<int>(chain_.size()) - 1);
    chain_dirty_ = false;
}

void DspWidgetController::populate_add_dropdown() {
    std::vector<const char*> options{"Add effect…"};
    for (const DspEffectType& type : catalog_) {
        // The pointers borrow the names held in `catalog_`. The caption takes option 0, so catalog
        // entry i is option i + 1.
        options.push_back(type.display_name.c_str());
    }
    host_.ui_set_options(add_dropdown_, options.data(), static_cast<int>(options.size()));
    host_.ui_set_selected(add_dropdown_, kCaptionOption);
}

void DspWidgetController::rebuild_chain_list() {
    // A list, because growing a vector could move the strings and leave earlier rows with dangling
    // pointers.
    std::list<std::string> ids;  // the rows point into them
    std::vector<TindralListItem> rows;
    for (const DspChainEffect& effect : chain_) {
        rows.push_back({.id = ids.emplace_back(std::to_string(effect.effect_id)).c_str(),
                        .label = effect.display_name.c_str(),
                        .badge = effect.enabled ? "ON" : "OFF",
                        .enabled = 1});
    }
    host_.ui_set_list_items(chain_list_, rows.data(), static_cast<int>(rows.size()));
    // With nothing selected, the index is -1 and is not passed on.
    if (selected_ >= 0) {
        host_.ui_set_list_selection(chain_list_, selected_);
    }
}

void DspWidgetController::rebuild_param_editor() {
    host_.ui_begin_update(panel_);
    retire_param_rows();

    // Null covers both no selection and an index outside the chain.
    const DspChainEffect* effect = effect_at(selected_);
    if (effect == nullptr || effect->params.empty()) {
        host_.ui_set_text(hint_label_, effect == nullptr ? kNoSelectionHint : "No parameters");
    } else {
        for (const DspParamValue& param : effect->params) {
            host_.ui_append_child(param_column_, build_param_row(*effect, param));
        }
    }
    // The bindings were emptied above and gain one for each row, so having none means that there
    // is no row to show.
    widgets_.show(hint_label_, param_bindings_.empty());
    host_.ui_end_update(panel_);
}

// A binding is freed only once its slider is gone. A host that cannot remove the rows can still
// hide them, but their sliders keep their bindings.
void DspWidgetController::retire_param_rows() {
    if (host_.has(&TindralHostApi::ui_clear_children)) {
        host_.ui_clear_children(param_column_);
        param_bindings_.clear();
        return;
    }
    for (const DspParamBinding& binding : param_bindings_) {
        widgets_.show(binding.row, false);
    }
    // Splicing moves the list's nodes without copying them, so the addresses that the hidden
    // sliders hold stay good. These bindings are kept until the controller goes.
    retired_bindings_.splice(retired_bindings_.end(), param_bindings_);
}

TindralNode DspWidgetController::build_param_row(const DspChainEffect& effect,
                                                 const DspParamValue& param) {
    const DspParamSpec spec = spec_of(effect, param.id);
    const TindralNode value_label = widgets_.note(value_text(param.value));
    const TindralNode slider = host_.ui_create_slider(spec.min, spec.max, param.value, spec.step);
    // The binding must be in the list before its address is given to the slider. Later additions
    // do not move it, as they might in a vector. Its `row` is filled in at the end, since the
    // column can be made only after the slider.
    param_bindings_.push_back({*this, effect.effect_id, param.id, value_label});
    host_.ui_on_value_change(slider, sdk::method<&DspParamBinding::on_param_change>,
                             &param_bindings_.back());

    const TindralNode caption =
        widgets_.row(kNarrow, {widgets_.label(spec.label), widgets_.separator(), value_label});
    return param_bindings_.back().row = widgets_.column(kTight, {caption, slider});
}

// ---- Edits ------------------------------------------------------------------------------------

void DspWidgetController::on_add_effect_select(int index) {
    // Drops the caption and anything past the catalog. With three types, options 1 to 3 are valid,
    // and option 3 is `catalog_[2]`.
    if (index <= kCaptionOption || index > std::ssize(catalog_)) {
        return;
    }
    // Just after the selected effect, or at the front when none is selected: 1 gives 2, and -1
    // gives 0.
    const int position = std::max(selected_ + 1, 0);
    // A result other than 0 counts as success. The selection moves to the new effect at once, and
    // the next tick reads the chain that contains it.
    if (host_.dsp_add_effect(TINDRAL_BUS_PLAYBACK, catalog_[index - 1].type_id, position) != 0) {
        selected_ = position;
        chain_dirty_ = true;
    }
    // Back to the caption whether or not the effect was added.
    host_.ui_set_selected(add_dropdown_, kCaptionOption);
}

void DspWidgetController::on_chain_select(int index) {
    // The index is stored unchecked, as effect_at() tests the range at each use. The editor is
    // rebuilt from the cached chain, with no new read from the host.
    selected_ = index;
    rebuild_param_editor();
}

void DspWidgetController::on_remove_effect() {
    if (const DspChainEffect* effect = effect_at(selected_)) {
        // The selection stays at its index, so after the next tick it falls on the effect that
        // followed, or on the new last one.
        host_.dsp_remove_effect(effect->effect_id);
        chain_dirty_ = true;
    }
}

void DspWidgetController::on_bypass_effect() {
    if (const DspChainEffect* effect = effect_at(selected_)) {
        host_.dsp_set_bypass(effect->effect_id, effect->enabled ? 0 : 1);
        chain_dirty_ = true;
    }
}

void DspWidgetController::move_selected_to(int index) {
    const DspChainEffect* effect = effect_at(selected_);
    // Checking the target makes moving the first effect up or the last one down do nothing. With
    // no selection, "down" would aim at index 0, but there is no effect to move.
    if (effect != nullptr && effect_at(index) != nullptr) {
        host_.dsp_move_effect(effect->effect_id, index);
        // The selection goes along with the effect, so repeated clicks keep moving the same one.
        selected_ = index;
        chain_dirty_ = true;
    }
}

void DspWidgetController::on_reset_params() {
    const DspChainEffect* effect = effect_at(selected_);
    const DspEffectType* type = effect != nullptr ? type_of(*effect) : nullptr;
    // The defaults come from the catalog, so an effect of a type that it does not list is left
    // unchanged.
    if (type == nullptr) {
        return;
    }
    for (const DspParamSpec& spec : type->params) {
        host_.dsp_set_param(effect->effect_id, spec.id, spec.default_value);
    }
    // Has the next tick rebuild the sliders, which still stand at their old values.
    chain_dirty_ = true;
}

void DspWidgetController::DspParamBinding::on_param_change(float value) const {
    const sdk::Host& host = owner.host_;
    // The effect is named by its id, not its index, so the binding still refers to the same one
    // after the chain is reordered.
    host.dsp_set_param(effect_id, param_id, value);
    // The cache takes the value only if the host has the call that sets it.
    if (host.has(&TindralHostApi::dsp_set_param)) {
        owner.remember_param(effect_id, param_id, value);
    }
    host.ui_set_text(value_label, value_text(value));
}

// So that the slider shows the value again when its effect is selected once more.
void DspWidgetController::remember_param(std::uint32_t effect_id, const std::string& param_id,
                                         float value) {
    const auto effect = std::ranges::find(chain_, effect_id, &DspChainEffect::effect_id);
    // A slider's effect may have left the chain by now; its value is then dropped.
    if (effect == chain_.end()) {
        return;
    }
    const auto param = std::ranges::find(effect->params, param_id, &DspParamValue::id);
    if (param != effect->params.end()) {
        param->value = value;
    }
}

// ---- Looking things up ------------------------------------------------------------------------

DspChainEffect* DspWidgetController::effect_at(int index) {
    // The pointer leads into `chain_`, so it must not be kept across refresh_chain(), which
    // replaces the whole vector.
    return index >= 0 && index < std::ssize(chain_) ? &chain_[index] : nullptr;
}

const DspEffectType* DspWidgetController::type_of(const DspChainEffect& effect) const {
    const auto found = std::ranges::find(catalog_, effect.type_id, &DspEffectType::type_id);
    return found != catalog_.end() ? &*found : nullptr;
}

// A parameter that the catalog does not know still gets a slider, labelled with its id.
DspParamSpec DspWidgetController::spec_of(const DspChainEffect& effect,
                                          const std::string& param_id) const {
    if (const DspEffectType* type = type_of(effect)) {
        const auto found = std::ranges::find(type->params, param_id, &DspParamSpec::id);
        if (found != type->params.end()) {
            return *found;
        }
    }
    // The range and step are the defaults of DspParamSpec: 0 to 1 in steps of 0.01. The spec is
    // returned by value, since this one is stored nowhere.
    return {.id = param_id, .label = param_id};
}

}  // namespace tindral::plugin::timbre
