/*
 * Builds a SpectrumConfig from JSON text, starting from the defaults and overwriting only what can
 * be used. The small readers each take one key and leave their setting alone when the value is
 * missing or of the wrong type; numbers are also held to limits. The colours are read last, in an
 * order that lets an explicit gradient win over the mesh colours. The name lookups for modes rely
 * on the name arrays being in enumerator order.
 */
#include "aurora/config.hpp"

#include <bit>
#include <span>

#include "base/json.hpp"

namespace tindral::plugin {
namespace {

constexpr Limits<std::int64_t> kFftSizeLimits{256, 8192};
// With only a minimum given, the maximum is the largest value of the type.
constexpr Limits<float> kDotSpacingLimits{1};
constexpr Limits<std::int32_t> kPanelSizeLimits{1};
constexpr Limits<float> kStopLimits{0, 1};

template <class Mode>
Mode mode_named(std::span<const char* const> names, std::string_view name) {
    const auto found = std::ranges::find(names, name);
    // The index in the array is the enumerator's value, so the arrays and enums must keep the same
    // order.
    return static_cast<Mode>(found != names.end() ? found - names.begin() : 0);
}

/// An integer setting takes no fractions; a float setting takes any number.
template <class T>
bool read_number(const Json& object, const char* key, Limits<T> limits, T& setting) {
    const Json* value = find_member(object, key);
    const bool usable = value != nullptr &&
                        (std::is_integral_v<T> ? value->is_number_integer() : value->is_number());
    if (usable) {
        // Reading as double lets hold() clamp before narrowing, so a num_bars of 100000 becomes
        // 512 and a huge number cannot overflow the type. A num_bars of 64.0 is not an integer to
        // JSON and keeps the default.
        setting = limits.hold(value->get<double>());
    }
    return usable;
}

void read_color(const Json& object, const char* key, Color& setting) {
    if (const auto text = member<std::string>(object, key)) {
        // Text that is no colour still replaces the setting, with white; a value that is not text
        // leaves it alone.
        setting = parse_hex_color(*text);
    }
}

void read_fft_size(const Json& object, std::int32_t& setting) {
    std::int32_t size = 0;
    // The size is rejected, not clamped: 1000 is no power of two and keeps the default. The
    // minimum of 0 turns negative numbers into 0, which is invalid too.
    if (read_number(object, "fft_size", {0}, size) && is_valid_fft_size(size)) {
        setting = size;
    }
}

DrawMode read_draw_mode(const Json& object) {
    const std::string name = member_or(object, "draw_mode", "");
    // Two further words are accepted for the line and dotted modes; others go through the common
    // names, where an unknown one means bars.
    if (name == "line_continuous") {
        return DrawMode::Line;
    }
    return name == "line_dotted" ? DrawMode::Dotted : draw_mode_named(name);
}

void read_gradient(const Json& object, std::vector<GradientStop>& gradient) {
    std::vector<GradientStop> stops;
    for (const Json& entry : array_member(object, "gradient")) {
        // An entry without a numeric position is dropped, while one without a colour stays and is
        // white.
        if (GradientStop stop; read_number(entry, "position", kStopLimits, stop.position)) {
            read_color(entry, "color", stop.color);
            // Inserting at the upper bound keeps the stops sorted, as lerp_gradient requires, and
            // leaves stops with equal positions in their written order.
            stops.insert(
                std::ranges::upper_bound(stops, stop.position, {}, &GradientStop::position), stop);
        }
    }
    // Without a usable stop the gradient already there stays, be it the default or the mesh one.
    if (!stops.empty()) {
        gradient = std::move(stops);
    }
}

void read_theme_colors(const Json& object, std::span<Color> theme_colors) {
    const Json& indices = array_member(object, "theme_color_indices");
    // Surplus indices are ignored, and a short list leaves the remaining colours at their
    // defaults.
    for (std::size_t i = 0; i < std::min(indices.size(), theme_colors.size()); ++i) {
        if (indices[i].is_number_integer()) {
            // When no int can be had from the number, -1 selects light grey.
            theme_colors[i] = ansi_color(json_as<int>(indices[i]).value_or(-1));
        }
    }
}

SpectrumColorConfig read_colors(const Json& object) {
    SpectrumColorConfig colors;
    colors.mode = color_mode_named(member_or(object, "color_mode", ""));
    read_color(object, "solid_color", colors.solid_color);
    read_color(object, "peak_color", colors.peak_color);
    read_color(object, "mesh_color_a", colors.mesh_color_a);
    read_color(object, "mesh_color_b", colors.mesh_color_b);
    read_color(object, "mesh_color_c", colors.mesh_color_c);
    read_number(object, "bar_opacity", kOpacityLimits, colors.bar_opacity);
    read_number(object, "background_opacity", kOpacityLimits, colors.background_opacity);
    // Must come after the mesh colours are read and before read_gradient, which may replace this
    // gradient.
    if (colors.mode == ColorMode::Mesh) {
        colors.gradient = {
            {0, colors.mesh_color_a}, {0.5F, colors.mesh_color_b}, {1, colors.mesh_color_c}};
    }
    read_gradient(object, colors.gradient);
    read_theme_colors(object, colors.theme_colors);
    return colors;
}

}  // namespace

const char* name_of(DrawMode mode) {
    return kDrawModeNames[static_cast<std::size_t>(mode)];
}

const char* name_of(ColorMode mode) {
    return kColorModeNames[static_cast<std::size_t>(mode)];
}

DrawMode draw_mode_named(std::string_view name) {
    return mode_named<DrawMode>(kDrawModeNames, name);
}

ColorMode color_mode_named(std::string_view name) {
    return mode_named<ColorMode>(kColorModeNames, name);
}

bool is_valid_fft_size(std::int64_t size) {
    // The lower limit rules out negative sizes before the cast to unsigned.
    return size >= kFftSizeLimits.min && size <= kFftSizeLimits.max &&
           std::has_single_bit(static_cast<std::uint64_t>(size));
}

SpectrumConfig parse_spectrum_config(std::string_view text) {
    // Text that does not parse becomes a JSON null, so the readers below still run.
    const Json object = parse_json(text).value_or(nullptr);
    SpectrumConfig config;
    config.enabled = member_or(object, "enabled", config.enabled);
    read_fft_size(object, config.fft_size);
    read_number(object, "num_bars", kBarCountLimits, config.num_bars);
    read_number(object, "smoothing", kSmoothingLimits, config.smoothing);
    read_number(object, "peak_gravity", kGravityLimits, config.peak_gravity);
    config.show_peaks = member_or(object, "show_peaks", config.show_peaks);
    config.draw_mode = read_draw_mode(object);
    read_number(object, "line_thickness", kThicknessLimits, config.line_thickness);
    read_number(object, "dot_spacing", kDotSpacingLimits, config.dot_spacing);
    config.position = member_or(object, "position", config.position);
    read_number(object, "size", kPanelSizeLimits, config.size);
    config.color = read_colors(object);
    return config;
}

}  // namespace tindral::plugin
