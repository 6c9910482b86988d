/*
 * Reads the host's JSON documents on its DSP engine into plain structs. A fetch asks the host for
 * the text and hands it to the matching parser, which picks out one list and turns each object in
 * it into a record. Absent or malformed input ends as an empty list or a default field, so callers
 * have no error to handle.
 */
#include "timbre/dsp_models.hpp"

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::timbre {
namespace {

/// A boolean counts as 1 or 0.
std::optional<float> as_number(const Json& value) {
    return value.is_boolean() ? std::optional<float>(value.get<bool>()) : json_as<float>(value);
}

// A missing key or a value that is no number leaves the field as it was, so the defaults of the
// structs hold.
void read_number(const Json& object, const char* key, float& field) {
    if (const Json* value = find_member(object, key)) {
        field = as_number(*value).value_or(field);
    }
}

/// The low 32 bits of the number's whole part.
std::uint32_t read_effect_id(const Json& effect) {
    const Json* id = find_member(effect, "effect_id");
    if (id == nullptr || !(id->is_number() || id->is_boolean())) {
        return 0;
    }
    if (id->is_number_float()) {
        // The remainder comes first because casting a double too large for the integer type is
        // undefined. 4294967298.0 gives 2, and -1.5 gives -1, which wraps to 4294967295.
        return static_cast<std::int64_t>(std::fmod(id->get<double>(), 0x1p32));
    }
    return id->get<std::uint32_t>();
}

/// Reads each object among the elements of an array, or among the values of an object.
template <class Read>
auto read_each(const Json& list, Read read) {
    // The call inside decltype is never run; it only names the record's type.
    std::vector<decltype(read(list))> records;
    for (const Json& entry : list) {
        if (entry.is_object()) {
            records.push_back(read(entry));
        }
    }
    return records;
}

/// The one list that a document consists of; null when there is none.
Json list_of(const char* text, const char* key) {
    // A text that does not parse becomes a null document, which has no members. The list is
    // returned as a copy, since the document dies here.
    const Json document = parse_json(sdk::or_empty(text)).value_or(nullptr);
    const Json* list = find_member(document, key);
    return list != nullptr ? *list : Json();
}

DspParamSpec read_param_spec(const Json& entry) {
    DspParamSpec spec{member_or(entry, "id", ""), member_or(entry, "label", "")};
    read_number(entry, "min", spec.min);
    read_number(entry, "max", spec.max);
    read_number(entry, "step", spec.step);
    read_number(entry, "default", spec.default_value);
    return spec;
}

DspEffectType read_effect_type(const Json& entry) {
    return {member_or(entry, "type_id", ""), member_or(entry, "display_name", ""),
            read_each(array_member(entry, "params"), read_param_spec)};
}

DspChainEffect read_chain_effect(const Json& entry) {
    DspChainEffect effect{read_effect_id(entry), member_or(entry, "type_id", ""),
                          member_or(entry, "display_name", ""), member_or(entry, "enabled", true)};
    read_number(entry, "wet", effect.wet);
    for (const auto& [id, value] : object_member(entry, "params").items()) {
        // A parameter without a numeric value is left out rather than given a default.
        if (const std::optional<float> number = as_number(value)) {
            effect.params.push_back({id, *number});
        }
    }
    return effect;
}

/// Asks `get(buffer, size)` first for the document's length and then for its bytes.
template <class Getter>
std::string fetch_document(Getter get) {
    // Zero or less means that there is nothing to fetch, and the second call is not made.
    const int length = get(nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::string document(length, '\0');
    get(document.data(), length);
    return document;
}

}  // namespace

DspCatalog parse_catalog(const char* text) {
    return read_each(list_of(text, "effect_types"), read_effect_type);
}

DspChain parse_chain(const char* text) {
    for (const Json& bus : list_of(text, "buses")) {
        const Json* effects = find_member(bus, "effects");
        // The first playback bus with an array of effects decides. One without such an array is
        // passed over, and the search goes on.
        if (member_or(bus, "bus", "") == TINDRAL_BUS_PLAYBACK && effects != nullptr &&
            effects->is_array()) {
            return read_each(*effects, read_chain_effect);
        }
    }
    return {};
}

DspCatalog fetch_catalog(const sdk::Host& host) {
    const auto get = [&](char* into, int size) { return host.dsp_get_catalog_json(into, size); };
    return parse_catalog(fetch_document(get).c_str());
}

DspChain fetch_chain(const sdk::Host& host) {
    const auto get = [&](char* into, int size) { return host.dsp_get_chain_json(into, size); };
    return parse_chain(fetch_document(get).c_str());
}

}  // namespace tindral::plugin::timbre
