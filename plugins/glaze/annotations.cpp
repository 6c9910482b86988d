#include "glaze/annotations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "sdk/text.hpp"

namespace glaze {
namespace {

constexpr std::string_view kParamMarker = "@param";
constexpr const char* kBlanks = " \t";
constexpr std::string_view kDefaultKey = "default=";
constexpr float kStepsWhenNotGiven = 20;

struct NamedLayer {
    const char* name;
    EffectLayer layer;
};

constexpr NamedLayer kLayers[] = {
    {"background", EffectLayer::Background}, {"content", EffectLayer::Content},
    {"cursor", EffectLayer::Cursor},         {"scrollbar", EffectLayer::Scrollbar},
    {"composite", EffectLayer::Composite},
};

/// What follows the first `marker`; empty when there is none.
std::string_view behind(std::string_view text, std::string_view marker) {
    const std::size_t place = text.find(marker);
    return place != std::string_view::npos ? text.substr(place + marker.size()) : "";
}

/// Reads a finite number and moves behind it; stays where it is when there is none.
std::optional<float> take_number(const char*& text) {
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    if (end == text || !std::isfinite(number)) {
        return std::nullopt;
    }
    text = end;
    return number;
}

ParamHint read_range(const char* numbers) {
    const std::optional<float> min = take_number(numbers);
    const std::optional<float> max = take_number(numbers);
    if (!min || !max) {
        return {};
    }
    return {*min, *max, take_number(numbers).value_or((*max - *min) / kStepsWhenNotGiven)};
}

/// False when the range was in order and had a step above zero.
bool mend(ParamHint& hint) {
    const ParamHint given = hint;
    if (hint.min > hint.max) {
        std::swap(hint.min, hint.max);
    }
    if (!(hint.step > 0) || !std::isfinite(hint.step)) {
        const float step = (hint.max - hint.min) / kStepsWhenNotGiven;
        hint.step = step > 0 && std::isfinite(step) ? step : ParamHint{}.step;
    }
    return hint != given;
}

/// Reads "uniform float NAME" and moves behind it; stays where it is when that is not there.
std::optional<std::string_view> take_float_uniform(std::string_view& text) {
    std::string_view rest = text;
    for (const std::string_view word : {"uniform", "float"}) {
        if (!rest.starts_with(word) || rest.size() == word.size() ||
            std::strchr(" \t\r\n", rest[word.size()]) == nullptr) {
            return std::nullopt;
        }
        rest = tindral::sdk::trim(rest.substr(word.size()), " \t\r\n");
    }
    const std::size_t end = std::min(rest.find_first_of(" \t\r\n;,=["), rest.size());
    text = rest.substr(end);
    return rest.substr(0, end);
}

}  // namespace

EffectLayer parse_layer_annotation(std::string_view text) {
    const std::string_view word = tindral::sdk::trim(behind(text, "@layer"), kBlanks);
    for (const auto& [name, layer] : kLayers) {
        if (word.starts_with(name)) {
            return layer;
        }
    }
    return EffectLayer::Composite;
}

const char* layer_name(EffectLayer layer) {
    const NamedLayer* found = std::ranges::find(kLayers, layer, &NamedLayer::layer);
    return found != std::end(kLayers) ? found->name : "unknown";
}

ParamHints parse_user_hints(const std::string& text, std::set<std::string>* mended) {
    ParamHints hints;
    for (std::size_t place = 0; (place = text.find(kParamMarker, place)) != std::string::npos;) {
        const char* name = text.c_str() + place + kParamMarker.size();
        name += std::strspn(name, kBlanks);
        const char* name_end = name + std::strcspn(name, " \t\r\n");
        ParamHint& hint = hints[std::string(name, name_end)] = read_range(name_end);
        if (mend(hint) && mended != nullptr) {
            mended->emplace(name, name_end);
        }
        place = name_end - text.c_str();
    }
    return hints;
}

std::map<std::string, float> parse_defaults(const std::string& text) {
    std::map<std::string, float> defaults;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view rest = tindral::sdk::trim(line, kBlanks);
        const std::optional<std::string_view> name = take_float_uniform(rest);
        const std::size_t key = rest.find(kDefaultKey);
        if (name && key != std::string_view::npos) {
            const char* number = rest.data() + key + kDefaultKey.size();
            if (const std::optional<float> value = take_number(number)) {
                defaults[std::string(*name)] = *value;
            }
        }
    }
    return defaults;
}

std::size_t count_params(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t place = 0; (place = text.find("uniform", place)) != std::string_view::npos;) {
        std::string_view rest = text.substr(place);
        const std::optional<std::string_view> name = take_float_uniform(rest);
        count += name && *name != "u_time" ? 1 : 0;
        place = text.size() - rest.size() + (name ? 0 : 1);
    }
    return count;
}

ParamHints parse_builtin_hints(std::span<const char* const> sources) {
    ParamHints hints;
    for (const char* source : sources) {
        std::istringstream lines(source);
        for (std::string line; std::getline(lines, line);) {
            const std::string_view annotation = behind(line, kParamMarker);
            const auto number = [&](std::string_view key) {
                return std::strtof(std::string(behind(annotation, key)).c_str(), nullptr);
            };
            if (!annotation.empty()) {
                const std::string_view declared = behind(line, "uniform float ");
                const std::string name(declared.substr(0, declared.find(';')));
                hints[name] = {number("min="), number("max="), number("step=")};
            }
        }
    }
    return hints;
}

}  // namespace glaze
