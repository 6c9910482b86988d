// JSON from outside: nothing here throws, whatever the text holds.
#pragma once

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tindral {

using Json = nlohmann::json;

/// Deeper documents are refused, since copying or writing a value recurses.
inline constexpr int kMaxJsonDepth = 128;

/// One strict JSON value; nothing when the text is anything else.
std::optional<Json> parse_json(std::string_view text);

/// Compact, with keys in byte order; bytes that are not UTF-8 become U+FFFD.
std::string dump_json(const Json& value);

/// The member; null when it is absent or `object` is no object.
const Json* find_member(const Json& object, std::string_view key);

/// The member if it is an array (an object), else an empty one.
const Json& array_member(const Json& object, std::string_view key);
const Json& object_member(const Json& object, std::string_view key);

/// `number` cut towards zero; nothing when that is not a finite value of T.
template <class T>
std::optional<T> narrow(double number) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_integral_v<T>) {
        const double whole = std::trunc(number);
        const bool fits =
            whole >= static_cast<double>(Limits::min()) && whole < std::ldexp(1.0, Limits::digits);
        return fits ? std::optional(static_cast<T>(whole)) : std::nullopt;
    } else {
        return std::abs(number) <= Limits::max() ? std::optional(static_cast<T>(number))
                                                 : std::nullopt;
    }
}

/// The value as a bool, a std::string or a number; nothing when it has another JSON type or does
/// not fit. Fractions are cut towards zero for an integer.
template <class T>
std::optional<T> json_as(const Json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    } else {
        if constexpr (std::is_integral_v<T>) {
            const auto exactly = [](auto whole) {
                return std::in_range<T>(whole) ? std::optional(static_cast<T>(whole))
                                               : std::nullopt;
            };
            if (value.is_number_unsigned()) {
                return exactly(value.get<std::uint64_t>());
            }
            if (value.is_number_integer()) {
                return exactly(value.get<std::int64_t>());
            }
        }
        return value.is_number() ? narrow<T>(value.get<double>()) : std::nullopt;
    }
}

/// A member as by `json_as`; nothing when it is absent.
template <class T>
std::optional<T> member(const Json& object, std::string_view key) {
    const Json* value = find_member(object, key);
    return value != nullptr ? json_as<T>(*value) : std::nullopt;
}

template <class T>
T member_or(const Json& object, std::string_view key, T fallback) {
    return member<T>(object, key).value_or(std::move(fallback));
}

inline std::string member_or(const Json& object, std::string_view key, const char* fallback) {
    return member<std::string>(object, key).value_or(fallback);
}

}  // namespace tindral
