/*
 * Writes the spectrum's settings as one flat JSON object and reads them back by searching the text
 * for each key, without parsing its structure. Flags and decimal numbers whose key is missing keep
 * their value; the bar count and the mode names fall back to the present ones. The keys are
 * spelled out in both directions and have to agree. The processor is rebuilt last, from the
 * finished configuration.
 */
#include "aurora/pane_state.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sdk/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin {
namespace {

/// What follows the first "key": in the text; null when there is none.
const char* find_json_value(const char* text, const char* key) {
    // The colon belongs to the pattern, so a quoted value that equals the key does not match, and
    // neither does a key with a space before its colon.
    const std::string pattern = sdk::format("\"%s\":", key);
    const char* match = std::strstr(text, pattern.c_str());
    return match != nullptr ? match + pattern.size() : nullptr;
}

/// The next quoted text behind the key, as it stands.
std::string_view parse_json_string(const char* text, const char* key, const char* fallback) {
    // The result points into `text` or `fallback` and copies neither. An escaped quote ends the
    // value like a plain one.
    const char* open = std::strchr(sdk::or_empty(find_json_value(text, key)), '"');
    const char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
    return close != nullptr ? std::string_view(open + 1, close) : fallback;
}

void restore_flag(const char* text, const char* key, bool& setting) {
    const std::string_view value = sdk::trim(sdk::or_empty(find_json_value(text, key)), " \t");
    // Anything but true or false, a missing key included, leaves the flag as it was.
    setting = value.starts_with("true") || (setting && !value.starts_with("false"));
}

void restore_number(const char* text, const char* key, Limits<float> limits, float& setting) {
    if (const char* value = find_json_value(text, key)) {
        const float number = std::strtof(value, nullptr);
        // Text that is no number reads as 0 and is held to the limits like any other. NaN and
        // infinity, which 1e99 overflows to, are ignored.
        setting = std::isfinite(number) ? limits.hold(number) : setting;
    }
}

// Returns 64 bits so that a huge number reaches the caller's check whole. Reading stops at the
// first character that is no digit: 64.9 gives 64.
std::int64_t integer_or(const char* text, const char* key, std::int32_t fallback) {
    const char* value = find_json_value(text, key);
    return value != nullptr ? std::strtoll(value, nullptr, 10) : fallback;
}

}  // namespace

std::string format_pane_state(const SpectrumModel& model) {
    const SpectrumConfig& config = model.config;
    const auto decimal = [](float number) { return sdk::format("%.3f", number); };

    sdk::json::Builder state;
    state.add("visible", model.visible);
    state.add("fft_size", config.fft_size);
    state.add("num_bars", config.num_bars);
    state.add_raw("smoothing", decimal(config.smoothing));
    state.add_raw("peak_gravity", decimal(config.peak_gravity));
    state.add("show_peaks", config.show_peaks);
    state.add("draw_mode", name_of(config.draw_mode));
    state.add("color_mode", name_of(config.color.mode));
    state.add_raw("bar_opacity", decimal(config.color.bar_opacity));
    state.add_raw("background_opacity", decimal(config.color.background_opacity));
    return state.document();
}

void apply_pane_state(const char* text, SpectrumModel& model) {
    SpectrumConfig& config = model.config;
    SpectrumColorConfig& color = config.color;

    restore_flag(text, "visible", model.visible);
    if (const std::int64_t size = integer_or(text, "fft_size", 0); is_valid_fft_size(size)) {
        config.fft_size = static_cast<std::int32_t>(size);
    }
    config.num_bars = kBarCountLimits.hold(integer_or(text, "num_bars", config.num_bars));
    restore_number(text, "smoothing", kSmoothingLimits, config.smoothing);
    restore_number(text, "peak_gravity", kGravityLimits, config.peak_gravity);
    restore_flag(text, "show_peaks", config.show_peaks);
    config.draw_mode =
        draw_mode_named(parse_json_string(text, "draw_mode", name_of(config.draw_mode)));
    color.mode = color_mode_named(parse_json_string(text, "color_mode", name_of(color.mode)));
    restore_number(text, "bar_opacity", kOpacityLimits, color.bar_opacity);
    restore_number(text, "background_opacity", kOpacityLimits, color.background_opacity);

    model.rebuild_processor_state();
}

}  // namespace tindral::plugin
