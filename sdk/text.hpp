#pragma once

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tindral::sdk {

/// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* pattern, std::va_list arguments);

/// The first `max_bytes` of `text` at most, ending on a whole UTF-8 character.
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

/// The character that `text` starts with, which must not be empty: how many bytes it takes, and its
/// code point; a byte that starts no whole UTF-8 sequence takes 1 and has none.
struct Utf8Character {
    std::size_t length = 1;
    std::optional<char32_t> code;
};
Utf8Character next_utf8(std::string_view text);

/// `text` without the `blanks` at either end.
std::string_view trim(std::string_view text, std::string_view blanks = " \t\r\n");

/// A C text that may be null.
constexpr const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace tindral::sdk
