/*
 * Keeps the built-in effects' GLSL as compile-time text and hands it out as spans over static
 * tables. Each .inc file is spliced into an initialiser by the preprocessor, so it must expand to
 * string literals, and adjacent literals join into one source. One table ties a name and a layer
 * to a single source, the other to a chain of passes. The getters expose the tables whole, while
 * builtin_sources looks in both by name. Everything has static storage, so the spans stay valid
 * while the program's statics live.
 */
#include "glaze/shader_library.hpp"

namespace glaze {
namespace {

// GLSL has no #include, so what a shader needs from common/ is appended to it here.
// clang-format off
constexpr const char* kCrt =
#include "shaders/crt.glsl.inc"
#include "shaders/common/split_channels.glsl.inc"
    ;
constexpr const char* kScanlines =
#include "shaders/scanlines.glsl.inc"
    ;
constexpr const char* kFilmGrain =
#include "shaders/film_grain.glsl.inc"
    ;
constexpr const char* kPixelate =
#include "shaders/pixelate.glsl.inc"
    ;
// The helper's text comes after the effect's, and GLSL needs a function declared before it is
// called, so an effect that calls the helper needs a prototype in its own file.
constexpr const char* kChromaticAberration =
#include "shaders/chromatic_aberration.glsl.inc"
#include "shaders/common/split_channels.glsl.inc"
    ;
constexpr const char* kGlitch =
#include "shaders/glitch.glsl.inc"
#include "shaders/common/split_channels.glsl.inc"
    ;
constexpr const char* kMatrixRain =
#include "shaders/matrix_rain.glsl.inc"
    ;
constexpr const char* kCursorGlow =
#include "shaders/cursor_glow.glsl.inc"
#include "shaders/common/disc_blur.glsl.inc"
    ;
constexpr const char* kCursorTrail =
#include "shaders/cursor_trail.glsl.inc"
    ;
constexpr const char* kAmbientPulse =
#include "shaders/ambient_pulse.glsl.inc"
    ;
constexpr const char* kVignette =
#include "shaders/vignette.glsl.inc"
    ;
constexpr const char* kGhosting =
#include "shaders/ghosting.glsl.inc"
    ;
constexpr const char* kScrollbarGlow =
#include "shaders/scrollbar_glow.glsl.inc"
#include "shaders/common/disc_blur.glsl.inc"
#include "shaders/common/hsv2rgb.glsl.inc"
    ;
constexpr const char* kScrollbarPulse =
#include "shaders/scrollbar_pulse.glsl.inc"
    ;
constexpr const char* kScrollbarRainbow =
#include "shaders/scrollbar_rainbow.glsl.inc"
#include "shaders/common/hsv2rgb.glsl.inc"
    ;
constexpr const char* kBloom0 =
#include "shaders/bloom_0.glsl.inc"
    ;
constexpr const char* kBloom1 =
#include "shaders/bloom_1.glsl.inc"
#include "shaders/common/cross_blur.glsl.inc"
    ;
constexpr const char* kBloom2 =
#include "shaders/bloom_2.glsl.inc"
    ;
constexpr const char* kBackgroundBlur0 =
#include "shaders/background_blur_0.glsl.inc"
    ;
constexpr const char* kBackgroundBlur1 =
#include "shaders/background_blur_1.glsl.inc"
#include "shaders/common/cross_blur.glsl.inc"
    ;
constexpr const char* kBackgroundBlur2 =
#include "shaders/background_blur_2.glsl.inc"
    ;
// clang-format on

constexpr ShaderDef kShaderLibrary[] = {
    {"CRT", kCrt, EffectLayer::Content},
    {"Scanlines", kScanlines, EffectLayer::Content},
    {"Film Grain", kFilmGrain, EffectLayer::Content},
    {"Pixelate", kPixelate, EffectLayer::Content},
    {"Chromatic Aberration", kChromaticAberration, EffectLayer::Content},
    {"Glitch", kGlitch, EffectLayer::Content},
    {"Matrix Rain", kMatrixRain, EffectLayer::Content},
    {"Cursor Glow", kCursorGlow, EffectLayer::Cursor},
    {"Cursor Trail", kCursorTrail, EffectLayer::Cursor},
    {"Ambient Pulse", kAmbientPulse, EffectLayer::Background},
    {"Vignette", kVignette, EffectLayer::Composite},
    {"Ghosting", kGhosting, EffectLayer::Composite},
    {"Scrollbar Glow", kScrollbarGlow, EffectLayer::Scrollbar},
    {"Scrollbar Pulse", kScrollbarPulse, EffectLayer::Scrollbar},
    {"Scrollbar Rainbow", kScrollbarRainbow, EffectLayer::Scrollbar},
};

// Entry i of the scales belongs to pass i: for an 800x600 pane, 0.5, 0.5, 1 stands for 400x300,
// 400x300 and 800x600. The pass count must equal the number of sources listed, since the slots
// after them are null pointers.
constexpr MultiPassDef kMultiPassLibrary[] = {
    {"Bloom", EffectLayer::Content, 3, {kBloom0, kBloom1, kBloom2}, {0.5F, 0.5F, 1}},
    {"Background Blur",
     EffectLayer::Background,
     3,
     {kBackgroundBlur0, kBackgroundBlur1, kBackgroundBlur2},
     {0.5F, 0.5F, 1}},
};

}  // namespace

std::span<const ShaderDef> get_shader_library() {
    return kShaderLibrary;
}

std::span<const MultiPassDef> get_multipass_library() {
    return kMultiPassLibrary;
}

// The match is exact and case-sensitive: "CRT" is found, "crt" gives an empty span. A name in both
// tables would give the single-pass effect.
std::span<const char* const> builtin_sources(std::string_view name) {
    for (const ShaderDef& shader : kShaderLibrary) {
        if (shader.name == name) {
            // Points at the table entry's own member, so the loop variable has to stay a
            // reference; with a copy the span would dangle.
            return {&shader.source, 1};
        }
    }
    for (const MultiPassDef& chain : kMultiPassLibrary) {
        if (chain.name == name) {
            // Leaves out the unused slots, so Bloom gives exactly 3 sources.
            return std::span(chain.passes).first(chain.pass_count);
        }
    }
    return {};
}

}  // namespace glaze
