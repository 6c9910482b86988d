// Maps records to JSON objects by a table of their fields. Private to the codecs of this folder.
//
// An absent key leaves a member as it was; one whose value does not fit refuses the whole record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json.hpp"
#include "parley/protocol/message.hpp"

namespace tindral::plugin::parley::wire {

enum class Written { Always, WhenSet };

template <class Record, class Value>
struct Field {
    const char* key;
    Value Record::*member;
    Written written = Written::Always;
};

template <class Record, class Value, class... Rest>
Field(const char*, Value Record::*, Rest...) -> Field<Record, Value>;

/// Integers wrap to the member's width. A fraction is cut towards zero, and must then be a 64-bit
/// number of the member's signedness. A member narrower than that also takes a boolean.
template <class Integer>
std::optional<Integer> integer_from(const Json& json) {
    using Wide = std::conditional_t<std::is_signed_v<Integer>, std::int64_t, std::uint64_t>;
    std::optional<Wide> wide;
    if (json.is_number_float()) {
        wide = narrow<Wide>(json.get<double>());
    } else if (json.is_number()) {
        wide = json.get<Wide>();
    } else if (json.is_boolean() && sizeof(Integer) < sizeof(Wide)) {
        wide = json.get<bool>();
    }
    return wide ? std::optional(static_cast<Integer>(*wide)) : std::nullopt;
}

template <class Value>
std::optional<Value> value_from(const Json& json) {
    if constexpr (std::is_same_v<Value, std::string>) {
        return json_as<std::string>(json);
    } else if constexpr (Id<Value>) {
        const auto number = integer_from<std::uint64_t>(json);
        return number ? std::optional(Value{*number}) : std::nullopt;
    } else {
        return integer_from<Value>(json);
    }
}

template <class Value>
bool read_member(const Json& object, const char* key, Value& member) {
    const Json* json = find_member(object, key);
    if (json == nullptr) {
        return true;
    }
    std::optional<Value> value = value_from<Value>(*json);
    if (value) {
        member = std::move(*value);
    }
    return value.has_value();
}

template <class Value>
void write_member(Json& object, const char* key, const Value& member, Written written) {
    if (written == Written::WhenSet && member == Value{}) {
        return;
    }
    if constexpr (Id<Value>) {
        object[key] = value_of(member);
    } else {
        object[key] = member;
    }
}

template <class Record, class... Fields>
std::optional<Record> read_record(const Json& object, const std::tuple<Fields...>& table,
                                  Record record = {}) {
    const auto read_all = [&](const Fields&... field) {
        return (read_member(object, field.key, record.*field.member) && ...);
    };
    const bool fits = object.is_object() && std::apply(read_all, table);
    return fits ? std::optional(std::move(record)) : std::nullopt;
}

template <class Record, class... Fields>
Json write_record(const Record& record, const std::tuple<Fields...>& table) {
    Json object = Json::object();
    const auto write_all = [&](const Fields&... field) {
        (write_member(object, field.key, record.*field.member, field.written), ...);
    };
    std::apply(write_all, table);
    return object;
}

/// Null for a text that is not one JSON value.
inline Json parse(std::string_view text) {
    // The parser would take a zero byte for the end, and overlook what follows.
    const bool cut_short = text.find('\0') != std::string_view::npos;
    return cut_short ? Json() : parse_json(text).value_or(Json());
}

// A post nests its content parts as a value, where the database keeps them as a text.
Json write_content_parts(const std::vector<ContentPart>& parts);
std::vector<ContentPart> read_content_parts(const Json& array);

}  // namespace tindral::plugin::parley::wire
