// What a shader says about itself in its comments.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "glaze/effect.hpp"

namespace glaze {

/// The layer named behind the first "@layer"; the composite when there is none or it is unknown.
EffectLayer parse_layer_annotation(std::string_view text);
const char* layer_name(EffectLayer layer);

/// The range of a slider.
struct ParamHint {
    float min = 0;
    float max = 1;
    float step = 0.01F;

    bool operator==(const ParamHint&) const = default;
};

/// By the name of the uniform.
using ParamHints = std::map<std::string, ParamHint>;

/// The form for users' files, anywhere in the text: `@param NAME MIN MAX [STEP]`.
ParamHints parse_user_hints(const std::string& text);

/// The form for built-in effects: `uniform float NAME; // @param min=MIN max=MAX step=STEP`.
ParamHints parse_builtin_hints(std::span<const char* const> sources);

}  // namespace glaze
