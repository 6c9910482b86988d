#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace tindral::sdk {

/// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* pattern, std::va_list arguments);

/// The first `max_bytes` of `text` at most, ending on a whole UTF-8 character.
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

/// `text` without the `blanks` at either end.
std::string_view trim(std::string_view text, std::string_view blanks = " \t\r\n");

/// A C text that may be null.
constexpr const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace tindral::sdk
