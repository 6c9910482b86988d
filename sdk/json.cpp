#include "sdk/json.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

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

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

/// The four hex digits of a \u escape that `at` points behind.
std::optional<char32_t> hex_unit(const char* at) {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const auto digit = static_cast<unsigned char>(at[i]);
        if (std::isxdigit(digit) == 0) {
            return std::nullopt;  // which the end of the text is too
        }
        unit = unit * 16 + (std::isdigit(digit) != 0 ? digit - '0' : (digit | 0x20) - 'a' + 10);
    }
    return unit;
}

/// Decodes the escape that `at` points at, behind its backslash, and returns where it ends. One
/// that is not JSON's stands for the character behind the backslash.
const char* decode_escape(const char* at, std::string& value) {
    constexpr std::string_view kLetters = "bfnrt";
    constexpr std::string_view kCharacters = "\b\f\n\r\t";
    if (const std::size_t letter = kLetters.find(*at); letter != std::string_view::npos) {
        value += kCharacters[letter];
        return at + 1;
    }
    const std::optional<char32_t> unit = *at == 'u' ? hex_unit(at + 1) : std::nullopt;
    if (!unit) {
        value += *at;
        return at + 1;
    }
    const char* end = at + 5;
    char32_t code = *unit;
    if (code >= 0xD800 && code < 0xDC00) {
        const std::optional<char32_t> low =
            end[0] == '\\' && end[1] == 'u' ? hex_unit(end + 2) : std::nullopt;
        const bool paired = low && *low >= 0xDC00 && *low < 0xE000;
        code = paired ? 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00) : kReplacement;
        end += paired ? 6 : 0;
    } else if (code >= 0xDC00 && code < 0xE000) {
        code = kReplacement;
    }
    append_utf8(value, code);
    return end;
}

/// Behind the string that begins at `quote`: at its closing quote, or at the end of the text.
const char* string_end(const char* quote) {
    const char* at = quote + 1;
    while (*at != '\0' && *at != '"') {
        at += *at == '\\' && at[1] != '\0' ? 2 : 1;
    }
    return at;
}

bool is_json_number(std::string_view text) {
    return !text.empty() && text.find_first_not_of("+-.0123456789eE") == std::string_view::npos;
}

}  // namespace

std::string get_string(const char* json, const char* key, const char* fallback) {
    const char* next = find_value(json, key);
    if (next == nullptr || *next != '"') {
        return or_empty(fallback);
    }
    std::string value;
    for (++next; *next != '\0' && *next != '"';) {
        if (*next == '\\' && next[1] != '\0') {
            next = decode_escape(next + 1, value);
        } else {
            value += *next++;
        }
    }
    return value;
}

std::string_view get_written(const char* json, const char* key) {
    const char* start = find_value(json, key);
    if (start == nullptr) {
        return {};
    }
    if (*start == '"') {
        const char* end = string_end(start);
        return *end == '"' ? std::string_view(start, end + 1) : std::string_view();
    }
    char* end = nullptr;
    std::strtof(start, &end);
    const std::string_view number(start, end);
    return is_json_number(number) ? number : std::string_view();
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
