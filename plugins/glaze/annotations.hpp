// What a shader says about itself in its comments.
#pragma once

#include <map>
#include <set>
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

/// The form for users' files, anywhere in the text: `@param NAME MIN MAX [STEP]`. Each range comes
/// out in order and with a step above zero; `mended` learns the names of those that needed it.
ParamHints parse_user_hints(const std::string& text, std::set<std::string>* mended = nullptr);

/// The starting values that the host reads, by the name of the uniform:
/// `uniform float NAME; // ... default=NUMBER`.
std::map<std::string, float> parse_defaults(const std::string& text);

/// How many float uniforms the text declares, not counting the host's own u_time.
std::size_t count_params(std::string_view text);

/// The form for built-in effects: `uniform float NAME; // @param min=MIN max=MAX step=STEP`.
ParamHints parse_builtin_hints(std::span<const char* const> sources);

}  // namespace glaze
