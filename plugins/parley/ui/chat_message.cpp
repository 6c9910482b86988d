/*
 * Turns a Message into the transcript row that the node `self` sees. The helpers each work out one
 * part, namely direction, local time or first attachment, and to_chat_message joins them with the
 * message's text. None of them keeps state, so the same message gives the same row within one time
 * zone.
 */
#include "parley/ui/chat_message.hpp"

#include <ctime>

#include "parley/storage/downloads.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

// Values go to Attachment's fields by position, so their order must follow the struct. Status,
// percent and preview come later there and keep their defaults.
Attachment attachment_from(AttachmentKind kind, const char* label, const std::string& name,
                           const AttachmentPart& part) {
    return {kind, label, name, part.size, part.width, part.height, part.blob_id};
}

Attachment first_attachment(const Message& message) {
    for (const ContentPart& part : message.parts) {
        if (const auto* image = std::get_if<ImagePart>(&part)) {
            return attachment_from(AttachmentKind::Image, "[Image]", image->alt, *image);
        }
        if (const auto* gif = std::get_if<GifPart>(&part)) {
            return attachment_from(AttachmentKind::Gif, "[GIF]", gif->title, *gif);
        }
        if (const auto* file = std::get_if<FilePart>(&part)) {
            // The name under which a received file is saved, so that the two agree.
            const std::string name = download_name(file->filename).value_or("");
            return attachment_from(AttachmentKind::File, "[File]", name, *file);
        }
    }
    return {};
}

// The kind is tested before the sender, so a system message stays one even when its sender is
// `self`.
MessageDirection direction_of(const Message& message, NodeId self) {
    if (message.kind == MessageKind::System) {
        return MessageDirection::System;
    }
    return message.sender == self ? MessageDirection::Outgoing : MessageDirection::Incoming;
}

std::string local_time_text(std::uint64_t timestamp_ms) {
    const auto seconds = static_cast<std::time_t>(timestamp_ms / 1000);
    std::tm local{};
    // Zero counts as an unknown time and gives empty text, not a clock time from 1970.
    if (timestamp_ms == 0 || ::localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    return sdk::format("%02d:%02d", local.tm_hour, local.tm_min);
}

}  // namespace

ChatMessage to_chat_message(const Message& message, NodeId self) {
    ChatMessage row{.id = message.id,
                    .direction = direction_of(message, self),
                    .sender_name = message.sender_name,
                    .text = message_text(message),
                    .time_text = local_time_text(message.timestamp_ms),
                    .delivery = message.delivery,
                    .attachment = first_attachment(message),
                    .timestamp_ms = message.timestamp_ms};
    // Without text the row shows its attachment's name: an image with the alt text "cat" reads
    // "cat". It stays empty if there is no name either.
    if (row.text.empty()) {
        row.text = row.attachment.name;
    }
    return row;
}

}  // namespace tindral::plugin::parley
