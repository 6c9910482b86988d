/*
 * Parses JSON text and looks up members without exceptions. `parse_json` measures the nesting
 * before the parser builds anything, and the lookups turn a missing or mistyped member into null
 * or an empty value.
 */
#include "base/json.hpp"

namespace tindral {
namespace {

bool nests_too_deeply(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size() && depth <= kMaxJsonDepth; ++i) {
        const char c = text[i];
        if (c == '"') {
            in_string = !in_string;
        } else if (in_string) {
            // Skips the escaped character, so that in "a\"[" the inner quote does not end the
            // string and the bracket is not counted.
            i += c == '\\' ? 1 : 0;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return depth > kMaxJsonDepth;
}

const Json& member_like(const Json& empty, const Json& object, std::string_view key) {
    const Json* value = find_member(object, key);
    // The reference points into `object` or to the caller's static empty value, so it must not
    // outlive `object`. A member that is null also gives the empty value.
    return value != nullptr && value->type() == empty.type() ? *value : empty;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
    if (nests_too_deeply(text)) {
        return std::nullopt;
    }
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return std::optional<Json>(std::in_place, std::move(value));
}

std::string dump_json(const Json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

const Json* find_member(const Json& object, std::string_view key) {
    // On a value that is no object, find returns end() instead of throwing.
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

const Json& array_member(const Json& object, std::string_view key) {
    static const Json empty = Json::array();
    return member_like(empty, object, key);
}

const Json& object_member(const Json& object, std::string_view key) {
    static const Json empty = Json::object();
    return member_like(empty, object, key);
}

}  // namespace tindral
