// What the host keeps with the panel between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parley/storage/conversation.hpp"

namespace tindral::plugin::parley {

/// What a text did not hold is left empty.
struct PaneState {
    std::optional<std::string> room;
    std::optional<std::int32_t> scroll_offset;
    std::optional<Draft> draft;

    bool operator==(const PaneState&) const = default;
};

/// An empty draft is left out.
std::string encode_pane_state(const std::string& room, std::int32_t scroll_offset,
                              const Draft& draft);

/// Looks for each key by itself, so a damaged text still gives what is intact.
PaneState decode_pane_state(const char* json);

}  // namespace tindral::plugin::parley
