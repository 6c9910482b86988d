/*
 * Keeps conversations, peers, typing deadlines and the selected transcript in memory, and edits
 * them by id. Edits to a row go through change_row, which raises the transcript revision only if
 * the value differs; replacing or appending rows raises it regardless. A view can therefore
 * compare one number to learn whether to redraw. The clock is the caller's, so typing marks end
 * only when clear_expired_typing is called.
 */
#include "parley/ui/chat_state.hpp"

#include <cmath>

namespace tindral::plugin::parley {
namespace {

/// The first element with this id, or null.
template <class Elements>
auto* with_id(Elements& elements, Id auto id) {
    // The result points into the container itself, so it holds only until elements are added or
    // removed.
    const auto found = std::ranges::find(elements, id, &Elements::value_type::id);
    return found != elements.end() ? &*found : nullptr;
}

}  // namespace

const PeerSummary* ChatState::find_peer(NodeId id) const {
    return with_id(peers, id);
}

Conversation* ChatState::find_conversation(ConversationId id) {
    return with_id(conversations, id);
}

const Conversation* ChatState::find_conversation(ConversationId id) const {
    return with_id(conversations, id);
}

// For a known id, both `remote` and `title` are ignored. Adding another conversation may move the
// vector's elements, so the reference must not be kept across that.
Conversation& ChatState::ensure_conversation(ConversationId id, NodeId remote,
                                             const std::string& title) {
    if (Conversation* existing = find_conversation(id)) {
        return *existing;
    }
    return conversations.emplace_back(
        Conversation{.id = id, .remote_node_id = remote, .title = title});
}

std::uint32_t ChatState::total_unread() const {
    std::uint32_t total = 0;
    for (const Conversation& conversation : conversations) {
        total += conversation.unread_count;
    }
    return total;
}

void ChatState::set_selected_conversation(ConversationId id) {
    selected_conversation_id_ = id;
    // The old offset belonged to the rows of the previous selection.
    scroll_offset_ = 0;
}

void ChatState::set_conversation_typing(ConversationId id, const std::string& name,
                                        Seconds expires_at) {
    if (Conversation* conversation = find_conversation(id)) {
        conversation->typing = true;
        conversation->typing_name = name;
        // A repeated notice replaces the deadline, and so prolongs the mark.
        typing_deadlines_[id] = expires_at;
    }
}

void ChatState::clear_conversation_typing(ConversationId id) {
    typing_deadlines_.erase(id);
    if (Conversation* conversation = find_conversation(id)) {
        conversation->typing = false;
        conversation->typing_name.clear();
    }
}

void ChatState::clear_expired_typing(Seconds now) {
    // Walks a copy, because clear_conversation_typing erases from the map and would invalidate the
    // loop's iterator. A deadline equal to `now` has expired: one of 10 s is cleared at 10 s.
    for (const auto& [id, expires_at] : std::map(typing_deadlines_)) {
        if (expires_at <= now) {
            clear_conversation_typing(id);
        }
    }
}

void ChatState::set_transcript(std::vector<ChatMessage> rows) {
    transcript_ = std::move(rows);
    ++transcript_revision_;
}

void ChatState::append_message(ChatMessage row) {
    transcript_.push_back(std::move(row));
    // With 512 rows held, the next one makes 513 and the oldest is dropped.
    if (transcript_.size() > kMaxTranscriptRows) {
        transcript_.erase(transcript_.begin());
    }
    ++transcript_revision_;
}

void ChatState::update_message_delivery(MessageId id, DeliveryState state) {
    ChatMessage* row = with_id(transcript_, id);
    if (row != nullptr && delivery_may_change(row->delivery, state)) {
        change_row(row->delivery, state);
    }
}

void ChatState::mark_waiting(std::uint64_t sent_by_ms) {
    for (ChatMessage& row : transcript_) {
        if (row.direction == MessageDirection::Outgoing) {
            // Set in both directions, so the mark goes away once the post is no longer merely
            // Sent. With `sent_by_ms` 5000, a Sent post from 4000 waits and one from 6000 does
            // not.
            change_row(row.waiting,
                       row.delivery == DeliveryState::Sent && row.timestamp_ms <= sent_by_ms);
        }
    }
}

ChatMessage* ChatState::row_with(BlobId blob) {
    const auto found = std::ranges::find_if(transcript_, [blob](const ChatMessage& row) {
        // Rows without an attachment carry a default blob id, so exists() keeps them from matching
        // one.
        return row.attachment.exists() && row.attachment.blob == blob;
    });
    return found != transcript_.end() ? &*found : nullptr;
}

void ChatState::update_attachment_progress(BlobId blob, double fraction) {
    if (ChatMessage* row = row_with(blob)) {
        const bool incoming = row->direction == MessageDirection::Incoming;
        // Clamped before rounding: 0.376 gives 38 and 1.7 gives 100. Reports of 0.376 and 0.379
        // both give 38, so the second causes no redraw.
        const auto percent = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
        change_row(row->attachment.percent, percent);
        change_row(row->attachment.status,
                   incoming ? AttachmentStatus::Downloading : AttachmentStatus::Uploading);
    }
}

void ChatState::update_attachment_status(BlobId blob, AttachmentStatus status) {
    if (ChatMessage* row = row_with(blob)) {
        change_row(row->attachment.status, status);
    }
}

void ChatState::update_attachment_preview(BlobId blob, const Preview& preview) {
    if (ChatMessage* row = row_with(blob)) {
        change_row(row->attachment.preview, preview);
    }
}

}  // namespace tindral::plugin::parley
