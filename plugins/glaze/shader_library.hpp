// The built-in effects, in the order in which the user cycles through them.
#pragma once

#include <array>
#include <span>

#include "glaze/effect.hpp"

namespace glaze {

struct ShaderDef {
    const char* name;
    const char* source;
    EffectLayer layer;
};

struct MultiPassDef {
    const char* name;
    EffectLayer layer;
    std::int32_t pass_count;
    std::array<const char*, TINDRAL_FX_MAX_PASSES> passes;
    std::array<float, TINDRAL_FX_MAX_PASSES> scales;  ///< of the pane's size
};

std::span<const ShaderDef> get_shader_library();
std::span<const MultiPassDef> get_multipass_library();

/// The sources of the named effect's passes; none when there is no such effect.
std::span<const char* const> builtin_sources(std::string_view name);

}  // namespace glaze
