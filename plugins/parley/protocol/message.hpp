// A chat message, as the network, the database and the application all know it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "parley/protocol/ids.hpp"

namespace tindral::plugin::parley {

enum class MessageKind : std::int32_t { Normal = 0, System = 1, CommandResult = 2 };

enum class DeliveryState : std::int32_t { Sending = 0, Sent = 1, Delivered = 2, Failed = 3 };

/// Reports can arrive late, so delivery only moves forward, and only an unsent message can fail.
constexpr bool delivery_may_change(DeliveryState current, DeliveryState next) {
    using enum DeliveryState;
    return current == Sending ? next != Sending : current == Sent && next == Delivered;
}

struct TextPart {
    std::string text;

    bool operator==(const TextPart&) const = default;
};

struct NoticePart {
    std::string text;

    bool operator==(const NoticePart&) const = default;
};

/// What the parts that refer to a file have in common. A number that is not known is 0.
struct AttachmentPart {
    BlobId blob_id{};
    std::string mime;
    std::uint64_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t duration_ms = 0;
    BlobId thumb_id{};

    bool operator==(const AttachmentPart&) const = default;
};

struct ImagePart : AttachmentPart {
    std::string alt;

    bool operator==(const ImagePart&) const = default;
};

struct GifPart : AttachmentPart {
    std::string title;

    bool operator==(const GifPart&) const = default;
};

struct FilePart : AttachmentPart {
    std::string filename;

    bool operator==(const FilePart&) const = default;
};

using ContentPart = std::variant<TextPart, NoticePart, ImagePart, GifPart, FilePart>;

struct Message {
    MessageId id{};
    ConversationId conversation{};
    NodeId sender{};
    std::string sender_name;
    std::uint64_t timestamp_ms = 0;
    MessageKind kind = MessageKind::Normal;
    std::vector<ContentPart> parts;
    DeliveryState delivery = DeliveryState::Sending;

    bool operator==(const Message&) const = default;
};

/// Milliseconds since the epoch.
std::int64_t wall_clock_ms();

/// The first text or notice; empty when there is none.
std::string message_text(const Message& message);

/// A transport's own remark, stamped now and not yet given an id.
Message make_notice(std::string text);

}  // namespace tindral::plugin::parley
