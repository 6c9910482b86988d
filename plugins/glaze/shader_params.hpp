#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glaze {

/// A tunable uniform, as the host reports it.
struct ShaderParam {
    std::string name;
    std::string type{};
    float value = 0;

    bool operator==(const ShaderParam&) const = default;
};

/// Reads the named ones among the flat objects that `fx_get_params_json` lists. A damaged text
/// gives fewer parameters, or none.
std::vector<ShaderParam> parse_params_json(std::string_view text);

}  // namespace glaze
