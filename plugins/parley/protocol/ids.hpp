#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace tindral::plugin::parley {

enum class NodeId : std::uint64_t { None = 0 };
enum class ConversationId : std::uint64_t { None = 0 };
enum class MessageId : std::uint64_t { None = 0 };
enum class BlobId : std::uint64_t { None = 0 };

template <class T>
concept Id = std::is_same_v<T, NodeId> || std::is_same_v<T, ConversationId> ||
    std::is_same_v<T, MessageId> || std::is_same_v<T, BlobId>;

constexpr std::uint64_t value_of(Id auto id) {
    return static_cast<std::uint64_t>(id);
}

/// In decimal.
std::string to_string(Id auto id) {
    return std::to_string(value_of(id));
}

// Each device files a conversation under the node id of the other.
constexpr ConversationId conversation_with(NodeId peer) {
    return ConversationId{value_of(peer)};
}

constexpr NodeId peer_of(ConversationId conversation) {
    return NodeId{value_of(conversation)};
}

/// Never 0, and not to be guessed from earlier ones: receivers drop an id that they have seen.
std::uint64_t random_id_value();

template <Id T>
T random_id() {
    return T{random_id_value()};
}

}  // namespace tindral::plugin::parley
