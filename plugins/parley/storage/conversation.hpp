#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "parley/protocol/ids.hpp"

namespace tindral::plugin::parley {

/// Text that has not been sent yet.
struct Draft {
    std::string text;
    std::int32_t cursor_byte = 0;

    bool operator==(const Draft&) const = default;
};

/// Times are milliseconds since the epoch; 0 until there is one.
struct Conversation {
    ConversationId id{};
    std::int32_t kind = 0;
    NodeId remote_node_id{};
    std::string title;
    std::uint64_t created_at_ms = 0;
    std::uint64_t updated_at_ms = 0;
    std::uint64_t last_message_at_ms = 0;
    std::uint32_t unread_count = 0;
    Draft draft;
    std::string last_preview;

    // Never stored.
    bool typing = false;
    std::string typing_name;
    /// Whether the history has it: a device that is only heard of lives in memory, until there is
    /// something to keep.
    bool kept = false;

    bool operator==(const Conversation&) const = default;
};

}  // namespace tindral::plugin::parley
