#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tindral::plugin {

/// Channels run from 0 to 1; alpha is not premultiplied.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr Color faded(float opacity) const { return {r, g, b, a * opacity}; }

    bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{};

constexpr Color mix(Color from, Color to, float share) {
    const float rest = 1 - share;
    return {from.r * rest + to.r * share, from.g * rest + to.g * share,
            from.b * rest + to.b * share, from.a * rest + to.a * share};
}

/// Reads "#RGB" and "#RRGGBB", ignoring whatever follows the latter. Anything else is white.
Color parse_hex_color(std::string_view text);

/// One of the 16 palette colours; light grey for any other index.
Color ansi_color(int index);

struct GradientStop {
    float position = 0;
    Color color{};

    bool operator==(const GradientStop&) const = default;
};

/// The colour at `t` of stops that are sorted by position; white when there are none.
Color lerp_gradient(std::span<const GradientStop> stops, float t);

enum class ColorMode : std::int32_t { Frequency, Amplitude, Solid, Theme, Mesh };

struct SpectrumColorConfig {
    ColorMode mode = ColorMode::Frequency;
    Color solid_color{0.478F, 0.635F, 0.969F};
    Color peak_color{0.753F, 0.792F, 0.961F};
    std::vector<GradientStop> gradient{
        {0.0F, {0.969F, 0.467F, 0.557F}}, {0.25F, {1.0F, 0.62F, 0.392F}},
        {0.5F, {0.878F, 0.686F, 0.408F}}, {0.75F, {0.62F, 0.808F, 0.416F}},
        {1.0F, {0.478F, 0.635F, 0.969F}},
    };
    std::array<Color, 6> theme_colors{ansi_color(1), ansi_color(3), ansi_color(2),
                                      ansi_color(6), ansi_color(4), ansi_color(5)};
    /// They become the gradient when the configuration names the mesh mode, and only then.
    Color mesh_color_a{0.102F, 0.110F, 0.149F};
    Color mesh_color_b{0.173F, 0.176F, 0.227F};
    Color mesh_color_c{0.102F, 0.110F, 0.149F};
    float bar_opacity = 0.9F;
    float background_opacity = 0;  ///< kept with the pane, but not drawn

    bool operator==(const SpectrumColorConfig&) const = default;
};

/// `position` is the bar's place along the spectrum, from 0 to 1.
Color compute_bar_color(float level, float position, const SpectrumColorConfig& colors);

}  // namespace tindral::plugin
