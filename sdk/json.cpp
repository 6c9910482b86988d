#include "sdk/json.hpp"

#include <cstdlib>
#include <cstring>

#include "sdk/text.hpp"

namespace tindral::sdk::json {

const char* find_value(const char* json, const char* key) {
    if (json == nullptr || key == nullptr) {
        return nullptr;
    }
    const std::string quoted_key = format("\"%s\"", key);
    const char* match = std::strstr(json, quoted_key.c_str());
    if (match == nullptr) {
        return nullptr;
    }
    const char* behind_key = match + quoted_key.size();
    return behind_key + std::strspn(behind_key, " \t:");
}

std::string get_string(const char* json, const char* key, const char* fallback) {
    const char* next = find_value(json, key);
    if (next == nullptr || *next != '"') {
        return or_empty(fallback);
    }
    std::string value;
    for (++next; *next != '\0' && *next != '"'; ++next) {
        if (*next == '\\' && next[1] != '\0') {
            ++next;
        }
        value += *next;
    }
    return value;
}

bool get_bool(const char* json, const char* key, bool fallback) {
    const std::string_view value = or_empty(find_value(json, key));
    if (value.starts_with("true")) {
        return true;
    }
    return value.starts_with("false") ? false : fallback;
}

std::optional<float> get_number(const char* json, const char* key) {
    const char* start = or_empty(find_value(json, key));
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    return end != start ? std::optional(value) : std::nullopt;
}

std::string escape_json_string(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

void Builder::add(const char* key, const std::string& value) {
    add_raw(key, '"' + escape_json_string(value) + '"');
}

void Builder::add(const char* key, const char* value) {
    add(key, std::string(or_empty(value)));
}

void Builder::add(const char* key, bool value) {
    add_raw(key, value ? "true" : "false");
}

void Builder::add(const char* key, int value) {
    add_raw(key, std::to_string(value));
}

void Builder::add(const char* key, double value) {
    add_raw(key, format("%g", value));
}

void Builder::add_raw(const char* key, std::string_view json) {
    text_ += format("%s\"%s\":", text_.empty() ? "" : ",", key);
    text_ += json;
}

}  // namespace tindral::sdk::json
