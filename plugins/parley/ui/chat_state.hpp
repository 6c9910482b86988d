#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parley/storage/conversation.hpp"
#include "parley/ui/view_model.hpp"

namespace tindral::plugin::parley {

/// The chat in memory. It is passive: what is stored, sent or redrawn, its callers decide. An
/// operation on a conversation, message or blob that is not here changes nothing.
class ChatState {
public:
    static constexpr std::size_t kMaxTranscriptRows = 512;

    ChatRuntimeConfig runtime_config;
    std::vector<Conversation> conversations;
    std::vector<PeerSummary> peers;
    bool identity_available = false;
    std::string identity_fingerprint;
    /// False while the history goes nowhere, or only into memory.
    bool history_kept = true;
    /// False while it goes nowhere, not even into memory.
    bool history_open = true;
    bool panel_attached = false;
    bool focused = false;
    bool drag_hover = false;

    const PeerSummary* find_peer(NodeId id) const;

    Conversation* find_conversation(ConversationId id);
    const Conversation* find_conversation(ConversationId id) const;
    /// A conversation that exists keeps its title.
    Conversation& ensure_conversation(ConversationId id, NodeId remote, const std::string& title);
    std::uint32_t total_unread() const;

    /// The caller then replaces the transcript.
    void set_selected_conversation(ConversationId id);
    ConversationId selected_conversation_id() const { return selected_conversation_id_; }
    Conversation* selected_conversation() { return find_conversation(selected_conversation_id_); }
    const Conversation* selected_conversation() const {
        return find_conversation(selected_conversation_id_);
    }

    void set_scroll_offset(std::int32_t offset) { scroll_offset_ = std::max(offset, 0); }
    std::int32_t scroll_offset() const { return scroll_offset_; }

    void set_conversation_typing(ConversationId id, const std::string& name, Seconds expires_at);
    void clear_conversation_typing(ConversationId id);
    void clear_expired_typing(Seconds now);

    /// The rows of the selected conversation, oldest first.
    const std::vector<ChatMessage>& transcript() const { return transcript_; }
    /// Grows whenever the transcript changes, so that a view need not compare the rows.
    std::uint64_t transcript_revision() const { return transcript_revision_; }

    void set_transcript(std::vector<ChatMessage> rows);
    void append_message(ChatMessage row);
    void update_message_delivery(MessageId id, DeliveryState state);
    /// Marks the own posts that were sent by `sent_by_ms` and are not delivered yet.
    void mark_waiting(std::uint64_t sent_by_ms);
    /// Also marks an incoming attachment as downloading.
    void update_attachment_progress(BlobId blob, double fraction);
    void update_attachment_status(BlobId blob, AttachmentStatus status);
    void update_attachment_preview(BlobId blob, const Preview& preview);

    /// A deep copy, the transcript included.
    ChatViewModel make_view_model() const;

private:
    ChatMessage* row_with(BlobId blob);

    template <class T>
    void change_row(T& member, const T& value) {
        if (member != value) {
            member = value;
            ++transcript_revision_;
        }
    }

    ConversationId selected_conversation_id_{};
    std::int32_t scroll_offset_ = 0;
    std::vector<ChatMessage> transcript_;
    std::uint64_t transcript_revision_ = 0;
    std::map<ConversationId, Seconds> typing_deadlines_;
};

}  // namespace tindral::plugin::parley
