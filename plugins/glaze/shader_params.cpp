/*
 * Turns the host's JSON list of parameters into values by cutting out one brace-delimited object
 * at a time and asking it for three keys.
 */
#include "glaze/shader_params.hpp"

#include "sdk/json.hpp"

namespace glaze {

std::vector<ShaderParam> parse_params_json(std::string_view text) {
    namespace json = tindral::sdk::json;

    std::vector<ShaderParam> params;
    if (!text.starts_with('[')) {
        return params;
    }
    while (true) {
        const std::size_t open = text.find('{');
        // When no '{' is left, `open` is npos and this search gives npos too, so one test ends
        // both cases.
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) {
            return params;
        }
        const std::string object(text.substr(open, close - open));
        ShaderParam param{json::get_string(object.c_str(), "name", ""),
                          json::get_string(object.c_str(), "type", ""),
                          json::get_number(object.c_str(), "value").value_or(0)};
        if (!param.name.empty()) {
            params.push_back(std::move(param));
        }
        text.remove_prefix(close);
    }
}

}  // namespace glaze
