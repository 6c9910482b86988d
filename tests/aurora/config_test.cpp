/*
 * Feeds JSON texts, hex colours and gradient positions to the Aurora parsers and compares the
 * results with exact values. The tests of the configuration compare whole SpectrumConfig objects
 * where they can, so a setting that changes by accident fails as well. Others look at the gradient
 * or the theme colours alone. Every call stands by itself, with no state shared between tests.
 */
#include "aurora/config.hpp"

#include <gmock/gmock.h>

namespace tindral::plugin {
namespace {

using testing::ElementsAre;

constexpr Color kRed{1, 0, 0};
constexpr Color kGreen{0, 1, 0};
constexpr Color kBlue{0, 0, 1};

TEST(SpectrumConfig, WhatIsMalformedKeepsItsDefault) {
    // One bad value must not disturb the rest, so each text has to give exactly the defaults.
    // Whole-number settings refuse 8.0 and 1e1. 4294967552 is 2^32 + 256: cut to 32 bits it would
    // pass for the valid size 256.
    for (const char* text : {
             "",
             "[1]",
             R"({"num_bars":8)",
             R"({"num_bars":8} x)",
             R"({"num_bars":8.0,"size":1e1,"fft_size":256.0})",
             R"({"fft_size":1000})",
             R"({"fft_size":128})",
             R"({"fft_size":16384})",
             R"({"fft_size":4294967552})",
             R"({"enabled":"no","show_peaks":0,"smoothing":"3","position":1,"solid_color":7})",
             R"({"draw_mode":"dots","color_mode":"rainbow"})",
             R"({"gradient":[1,{"color":"#f00"},{"position":"0"}],"theme_color_indices":{}})",
         }) {
        EXPECT_EQ(parse_spectrum_config(text), SpectrumConfig{}) << text;
    }
}

TEST(SpectrumConfig, SettingsAreTakenAndHeldToTheirLimits) {
    // An expected value names only what differs from the defaults. The first case is positional
    // instead and depends on the order of the members in SpectrumConfig. Out-of-range numbers move
    // to the nearest limit: 2 bars become 4, and 99999999999, too big for 32 bits, becomes 512 and
    // does not wrap.
    const std::pair<const char*, SpectrumConfig> cases[] = {
        {R"({"enabled":false,"fft_size":256,"num_bars":100,"smoothing":100,"peak_gravity":3.5,
             "show_peaks":false,"draw_mode":"line","line_thickness":4,"dot_spacing":9,
             "position":"left","size":20})",
         {false, 256, 100, 100, 3.5F, false, DrawMode::Line, 4, 9, "left", 20}},
        {R"({"color_mode":"solid","solid_color":"#f00","peak_color":"#0000ff","bar_opacity":0.5,
             "background_opacity":0.25})",
         {.color = {.mode = ColorMode::Solid,
                    .solid_color = kRed,
                    .peak_color = kBlue,
                    .bar_opacity = 0.5F,
                    .background_opacity = 0.25F}}},
        {R"({"num_bars":2,"smoothing":0,"peak_gravity":-3,"line_thickness":0,"dot_spacing":0.5,
             "size":0,"bar_opacity":-1})",
         {.num_bars = 4,
          .smoothing = 0.1F,
          .peak_gravity = 0,
          .line_thickness = 0.5F,
          .dot_spacing = 1,
          .size = 1,
          .color = {.bar_opacity = 0}}},
        {R"({"fft_size":8192,"num_bars":99999999999,"line_thickness":1e300,"bar_opacity":2})",
         {.fft_size = 8192, .num_bars = 512, .line_thickness = 20, .color = {.bar_opacity = 1}}},
        {R"({"draw_mode":"line_continuous"})", {.draw_mode = DrawMode::Line}},
        {R"({"draw_mode":"line_dotted"})", {.draw_mode = DrawMode::Dotted}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_spectrum_config(text), expected) << text;
    }
}

TEST(SpectrumConfig, MeshColorsBecomeTheGradientUnlessItHasStopsOfItsOwn) {
    // Puts the given stops into a configuration that also has three mesh colours, and returns the
    // gradient that results.
    const auto gradient = [](const std::string& stops) {
        return parse_spectrum_config(R"({"color_mode":"mesh","mesh_color_a":"#f00",
            "mesh_color_b":"#0f0","mesh_color_c":"#00f","gradient":)" +
                                     stops + "}")
            .color.gradient;
    };
    using Stop = GradientStop;
    EXPECT_THAT(gradient("[]"), ElementsAre(Stop{0, kRed}, Stop{0.5F, kGreen}, Stop{1, kBlue}));
    // The position 2 is held to 1, the stop without a colour becomes white, and the stops come out
    // sorted by position.
    EXPECT_THAT(gradient(R"([{"position":2,"color":"#ff0000"},{"position":0.5}])"),
                ElementsAre(Stop{0.5F, kWhite}, Stop{1, kRed}));
}

TEST(SpectrumConfig, ThemeColorsAreChosenFromThePalette) {
    // Seven entries give six colours, so the last is dropped. 20 and -1 lie outside the palette
    // and become colour 7. "x" and 1.0 are no integers, and their slots, 2 and 4 counted from 0,
    // get the colours of those numbers.
    EXPECT_THAT(parse_spectrum_config(R"({"theme_color_indices":[0,20,"x",-1,1.0,15,3]})")
                    .color.theme_colors,
                ElementsAre(ansi_color(0), ansi_color(7), ansi_color(2), ansi_color(7),
                            ansi_color(4), Color{0.804F, 0.835F, 0.957F}));
}

TEST(SpectrumColors, HexColorsHaveThreeOrSixDigits) {
    // Each single digit is doubled: a becomes aa, which is 170.
    EXPECT_EQ(parse_hex_color("#abc"), (Color{170 / 255.0F, 187 / 255.0F, 204 / 255.0F}));
    EXPECT_EQ(parse_hex_color("#1a2B3c"), (Color{26 / 255.0F, 43 / 255.0F, 60 / 255.0F}));
    // Eight digits are accepted too, and the last two are ignored.
    EXPECT_EQ(parse_hex_color("#ff000080"), kRed);
    for (const char* text : {"", "red", "#", "#12", "#1234", "#xyz", "000000"}) {
        EXPECT_EQ(parse_hex_color(text), kWhite) << text;
    }
}

TEST(SpectrumColors, AGradientBlendsBetweenItsStopsAndHoldsBeyondThem) {
    // Two stops share the position 0.5, which makes a hard edge: exactly 0.5 still gives the first
    // of them, green, and the blend after it starts from white.
    const GradientStop stops[] = {{0.25F, kRed}, {0.5F, kGreen}, {0.5F, kWhite}, {1, kBlue}};
    EXPECT_EQ(lerp_gradient(stops, 0), kRed);
    // 0.3125 lies a quarter of the way from 0.25 to 0.5, hence three quarters red and one quarter
    // green.
    EXPECT_EQ(lerp_gradient(stops, 0.3125F), (Color{0.75F, 0.25F, 0}));
    EXPECT_EQ(lerp_gradient(stops, 0.5F), kGreen);
    EXPECT_EQ(lerp_gradient(stops, 0.75F), (Color{0.5F, 0.5F, 1}));
    EXPECT_EQ(lerp_gradient(stops, 2), kBlue);
    EXPECT_EQ(lerp_gradient({}, 0.5F), kWhite);
}

}  // namespace
}  // namespace tindral::plugin
