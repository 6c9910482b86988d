/*
 * Turns a room, a scroll offset and a draft into one JSON object and back. Encoding escapes
 * strings with quoted before the builder gets them; decoding looks up each key in the raw text and
 * undoes the escapes with unescaped. Both directions rest on the same pair of tables.
 */
#include "parley/pane_state.hpp"

#include <cstdlib>
#include <string_view>

#include "sdk/json.hpp"

namespace tindral::plugin::parley {
namespace {

// The characters that are escaped, and the letters that stand for them behind a backslash.
constexpr std::string_view kEscaped = "\t\n\r\"\\";
// Position pairs this with kEscaped: the newline at index 1 is written with the n at index 1, so
// an addition goes to the same place in both.
constexpr std::string_view kEscapeLetters = "tnr\"\\";

std::string quoted(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const std::size_t escape = kEscaped.find(c);
        json +=
            escape == kEscaped.npos ? std::string{c} : std::string{'\\', kEscapeLetters[escape]};
    }
    return json + '"';
}

char unescaped(char letter) {
    const std::size_t escape = kEscapeLetters.find(letter);
    return escape == kEscapeLetters.npos ? letter : kEscaped[escape];
}

std::optional<std::string> extract_json_string(const char* json, const char* key) {
    const char* at = sdk::json::find_value(json, key);
    if (at == nullptr || *at != '"') {
        return std::nullopt;
    }
    std::string text;
    for (++at; *at != '\0' && *at != '"'; ++at) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        text += *at == '\\' && at[1] != '\0' ? unescaped(*++at) : *at;
    }
    // Stopping at the terminator instead of a closing quote means that the string was cut off, and
    // no part of it is given.
    return *at == '"' ? std::optional(text) : std::nullopt;
}

std::optional<std::int32_t> extract_json_u64(const char* json, const char* key) {
    const char* at = sdk::json::find_value(json, key);
    if (at == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::strtoull(at, nullptr, 10));
}

}  // namespace

std::string encode_pane_state(const std::string& room, std::int32_t scroll_offset,
                              const Draft& draft) {
    sdk::json::Builder state;
    state.add_raw("room", quoted(room));
    state.add("scroll_offset", scroll_offset);
    if (!draft.text.empty()) {
        state.add_raw("draft", quoted(draft.text));
        state.add("cursor_byte", draft.cursor_byte);
    }
    return state.document();
}

PaneState decode_pane_state(const char* json) {
    PaneState state{extract_json_string(json, "room"), extract_json_u64(json, "scroll_offset")};
    if (const std::optional<std::string> text = extract_json_string(json, "draft")) {
        // Without a cursor position the cursor goes to the end, counted in bytes: 5 for the draft
        // "hello".
        const auto end = static_cast<std::int32_t>(text->size());
        state.draft = {*text, extract_json_u64(json, "cursor_byte").value_or(end)};
    }
    return state;
}

}  // namespace tindral::plugin::parley
