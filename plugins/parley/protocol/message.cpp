/*
 * Reads the clock, picks the text that stands for a message, and builds system notices.
 */
#include "parley/protocol/message.hpp"

#include <chrono>

namespace tindral::plugin::parley {

std::int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string message_text(const Message& message) {
    // Parts are tried in order, so a notice ahead of a text wins; attachments are skipped.
    for (const ContentPart& part : message.parts) {
        if (const auto* text = std::get_if<TextPart>(&part)) {
            return text->text;
        }
        if (const auto* notice = std::get_if<NoticePart>(&part)) {
            return notice->text;
        }
    }
    return {};
}

Message make_notice(std::string text) {
    // The id, conversation, sender and delivery state keep their defaults, so the id is None until
    // a caller sets one.
    return {.sender_name = "system",
            .timestamp_ms = static_cast<std::uint64_t>(wall_clock_ms()),
            .kind = MessageKind::System,
            .parts = {NoticePart{std::move(text)}}};
}

}  // namespace tindral::plugin::parley
