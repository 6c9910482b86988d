/*
 * Turns configuration text, palette indices and bar measurements into colours. parse_hex_color and
 * ansi_color supply the colours that a configuration names; compute_bar_color then picks one for a
 * bar by the mode, going through lerp_gradient where the mode uses a gradient. Input that cannot
 * be used yields a fixed fallback, white or light grey, instead of an error.
 */
#include "aurora/color.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tindral::plugin {
namespace {

// Entries 9 to 14 repeat 1 to 6; only the greys at 0, 7, 8 and 15 differ.
constexpr std::array<Color, 16> kPalette{{
    {0.173F, 0.176F, 0.227F},
    {0.969F, 0.467F, 0.557F},
    {0.620F, 0.808F, 0.416F},
    {0.878F, 0.686F, 0.408F},
    {0.478F, 0.635F, 0.969F},
    {0.733F, 0.475F, 0.847F},
    {0.451F, 0.812F, 0.812F},
    {0.733F, 0.761F, 0.871F},
    {0.345F, 0.357F, 0.439F},
    {0.969F, 0.467F, 0.557F},
    {0.620F, 0.808F, 0.416F},
    {0.878F, 0.686F, 0.408F},
    {0.478F, 0.635F, 0.969F},
    {0.733F, 0.475F, 0.847F},
    {0.451F, 0.812F, 0.812F},
    {0.804F, 0.835F, 0.957F},
}};
constexpr int kLightGrey = 7;

constexpr std::size_t kShortFormDigits = 3;
constexpr std::size_t kLongFormDigits = 6;

Color unpack(unsigned long number, unsigned bits_per_channel) {
    // The largest channel value, 15 or 255, serves as both mask and divisor, so a full channel
    // becomes exactly 1. "#F80" gives 15/15, 8/15 and 0.
    const unsigned long full = (1UL << bits_per_channel) - 1;
    const auto channel = [&](unsigned place) {
        return static_cast<float>((number >> (place * bits_per_channel)) & full) /
               static_cast<float>(full);
    };
    return {channel(2), channel(1), channel(0)};
}

}  // namespace

Color parse_hex_color(std::string_view text) {
    if (!text.starts_with('#')) {
        return kWhite;
    }
    // The copy supplies the terminating null that strtoul needs, and its cut at six digits drops
    // any alpha.
    const std::string digits(text.substr(1, kLongFormDigits));
    char* end = nullptr;
    const unsigned long number = std::strtoul(digits.c_str(), &end, 16);
    if (end == digits.c_str()) {
        return kWhite;
    }
    switch (digits.size()) {
        case kShortFormDigits: return unpack(number, 4);
        case kLongFormDigits: return unpack(number, 8);
        default: return kWhite;
    }
}

Color ansi_color(int index) {
    return kPalette[index >= 0 && index < std::ssize(kPalette) ? index : kLightGrey];
}

Color lerp_gradient(std::span<const GradientStop> stops, float t) {
    if (stops.empty()) {
        return kWhite;
    }
    if (t <= stops.front().position) {
        return stops.front().color;
    }
    if (t >= stops.back().position) {
        return stops.back().color;
    }
    // The checks above leave t strictly between the first and last positions, so next is never the
    // first stop nor the end, and previous lies strictly below t, which keeps the divisor
    // positive. With stops at 0.25 and 0.5, a t of 0.4 gives a share of 0.6.
    const auto next = std::ranges::lower_bound(stops, t, {}, &GradientStop::position);
    const GradientStop& previous = *std::prev(next);
    return mix(previous.color, next->color,
               (t - previous.position) / (next->position - previous.position));
}

Color compute_bar_color(float level, float position, const SpectrumColorConfig& colors) {
    switch (colors.mode) {
        case ColorMode::Frequency:
        case ColorMode::Mesh: return lerp_gradient(colors.gradient, position);
        case ColorMode::Amplitude: return lerp_gradient(colors.gradient, level);
        case ColorMode::Solid: return colors.solid_color;
        case ColorMode::Theme: {
            const std::size_t count = colors.theme_colors.size();
            // The modulo keeps position 1 inside the array: 1 * 6 = 6 wraps to entry 0.
            return colors.theme_colors[static_cast<std::size_t>(position * count) % count];
        }
    }
    return kWhite;
}

}  // namespace tindral::plugin
