// A row of the transcript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parley/protocol/message.hpp"

namespace tindral::plugin::parley {

enum class MessageDirection : std::int32_t { System, Outgoing, Incoming };
enum class AttachmentKind : std::int32_t { None, Image, Gif, File };
enum class AttachmentStatus : std::int32_t { None, Uploading, Downloading, Failed, Unavailable };
enum class PreviewState : std::int32_t { None = 0, Ready = 2, Failed = 3 };

struct Preview {
    PreviewState state = PreviewState::None;
    BlobId blob{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string path;

    bool operator==(const Preview&) const = default;
};

struct Attachment {
    AttachmentKind kind = AttachmentKind::None;
    std::string label;  ///< "[Image]", "[GIF]" or "[File]"
    std::string name;
    std::uint64_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    BlobId blob{};
    AttachmentStatus status = AttachmentStatus::None;
    int percent = 0;  ///< of the transfer
    Preview preview;

    bool exists() const { return kind != AttachmentKind::None; }
    bool is_picture() const { return kind == AttachmentKind::Image || kind == AttachmentKind::Gif; }
    bool operator==(const Attachment&) const = default;
};

struct ChatMessage {
    MessageId id{};
    MessageDirection direction = MessageDirection::System;
    std::string sender_name;
    std::string text;
    std::string time_text;  ///< local time, as in "09:05"; empty when it is not known
    DeliveryState delivery = DeliveryState::Sending;
    Attachment attachment;
    bool saved = true;  ///< false when the history could not keep it
    std::uint64_t timestamp_ms = 0;
    bool waiting = false;  ///< sent long ago, and not acknowledged since

    bool operator==(const ChatMessage&) const = default;
};

/// A row shows the message's first text and its first attachment. The state of the transfer and
/// the preview are left for the caller to fill in.
ChatMessage to_chat_message(const Message& message, NodeId self);

}  // namespace tindral::plugin::parley
