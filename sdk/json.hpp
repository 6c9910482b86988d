// Reads and writes small flat JSON objects without a parser.
//
// The readers look for the first occurrence of the quoted key anywhere in the text, so they also
// get something out of a text that is damaged. They suit a plugin's own settings, not data from
// outside; base/json.hpp is for that.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tindral::sdk::json {

/// Where the key's value starts: behind the key and any spaces, tabs and colons. Null when the key
/// is absent or an argument is null.
const char* find_value(const char* json, const char* key);

/// Translates JSON's escapes, \u00f6 included. A backslash before any other character only
/// protects that character.
std::string get_string(const char* json, const char* key, const char* fallback);

/// A string value with its quotes and escapes, or a number, as the text writes it; empty for any
/// other value. A rewrite that copies it cannot change what it says.
std::string_view get_written(const char* json, const char* key);

bool get_bool(const char* json, const char* key, bool fallback);

/// Whatever strtof accepts, which includes "nan" and "inf".
std::optional<float> get_number(const char* json, const char* key);

/// Puts a backslash before each double quote and backslash, which `get_string` takes away.
std::string escape_json_string(std::string_view text);

/// Writes the members of one object, in the order given. Keys are not escaped.
class Builder {
public:
    void add(const char* key, const std::string& value);
    void add(const char* key, const char* value);
    void add(const char* key, bool value);
    void add(const char* key, int value);
    /// Six significant digits.
    void add(const char* key, double value);
    /// `json` is a finished value, such as an array.
    void add_raw(const char* key, std::string_view json);

    std::string document() const { return "{" + text_ + "}"; }

private:
    std::string text_;
};

}  // namespace tindral::sdk::json
