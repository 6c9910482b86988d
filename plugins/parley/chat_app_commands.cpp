/*
 * Carries out what the user does with conversations and peers, and keeps the stored history and
 * the list in `state_` in step. Choosing a conversation first settles the one being left, with its
 * typing notice and draft, and then loads the rows and the draft of the new one. Actions on a peer
 * go through one lookup that also serves peers who are not listed at present.
 */
#include "parley/chat_app.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kLoadedMessages = 100;

// The id, size and path are those of the preview image, not of the attachment it was made from.
Preview preview_from(const BlobInfo& blob) {
    return {PreviewState::Ready, blob.id, blob.width, blob.height, blob.local_path};
}

/// What became of an attachment, as far as its record tells. Progress corrects it for a transfer
/// that is still under way.
AttachmentStatus status_from(const std::optional<BlobInfo>& blob) {
    // A missing record and an unfinished transfer both end as Unavailable; only a record marked as
    // failed gives Failed.
    if (blob && blob->available()) {
        return AttachmentStatus::None;
    }
    const bool failed = blob && blob->status == BlobStatus::Failed;
    return failed ? AttachmentStatus::Failed : AttachmentStatus::Unavailable;
}

}  // namespace

// A row outside the list is ignored: with three conversations, 0 to 2 pass and -1 does not. Focus
// and scrolling are asked for even if the row is already selected, when `select_conversation`
// returns early.
void ChatApp::widget_on_sidebar_select(int row) {
    if (row >= 0 && row < std::ssize(state_.conversations)) {
        select_conversation(state_.conversations[row].id);
        panel_.request_composer_focus();
        panel_.request_scroll_to_end();
    }
}

void ChatApp::select_conversation(ConversationId id) {
    const ConversationId previous = state_.selected_conversation_id();
    // Going on would reload the stored draft over what is being typed.
    if (id == previous) {
        return;
    }
    host_.log_info("select_conversation: " + to_string(id) + " (was " + to_string(previous) + ")");
    // The notice belongs to the conversation that is left; the next peer must not get it.
    send_typing_stop();
    // Must come before `show_conversation`, which replaces both the selected id and the composer's
    // text.
    save_current_draft();
    show_conversation(id);
    if (Conversation* conversation = state_.selected_conversation()) {
        set_unread(*conversation, 0);
    }
    host_.log_info("loaded " + std::to_string(state_.transcript().size()) + " messages for conv " +
                   to_string(id));
}

// Does not save the draft it replaces, so a caller that leaves a conversation must do that first.
// When the messages cannot be read, the conversation is still selected, with no rows.
void ChatApp::show_conversation(ConversationId id) {
    std::vector<ChatMessage> rows;
    const std::optional<std::vector<Message>> messages = store_.load_messages(id, kLoadedMessages);
    if (!messages) {
        notify("History cannot be read: " + store_.database().problem(), "warn", kWarningSeconds);
    }
    for (const Message& message : messages.value_or(std::vector<Message>())) {
        rows.push_back(stored_row(message));
    }
    state_.set_selected_conversation(id);
    state_.set_transcript(std::move(rows));
    note_draft_bound(composer_.load(store_.load_draft(id)));
    panel_.request_composer_focus();
    panel_.request_scroll_to_end();
}

// A message only names its attachment, so the status and the preview are looked up in the blob
// store each time a row is built.
ChatMessage ChatApp::stored_row(const Message& message) const {
    ChatMessage row = to_chat_message(message, state_.runtime_config.node_id);
    Attachment& attachment = row.attachment;
    if (attachment.exists()) {
        attachment.status = status_from(blob_store_.get_info(attachment.blob));
        if (const std::optional<BlobInfo> preview = blob_store_.get_preview_info(attachment.blob)) {
            attachment.preview = preview_from(*preview);
        }
    }
    return row;
}

void ChatApp::show_preview(BlobId blob) {
    // The result is written to the row either way, so a failure ends as Failed and does not stay
    // pending.
    const PreviewResult preview = previews_.generate_preview(blob);
    state_.update_attachment_preview(
        blob, preview ? preview_from(*preview) : Preview{PreviewState::Failed});

    // The row has grown; if it is the last, its end should stay in view.
    const std::vector<ChatMessage>& rows = state_.transcript();
    if (preview && !rows.empty() && rows.back().attachment.blob == blob) {
        panel_.request_scroll_to_end();
    }
}

void ChatApp::set_unread(Conversation& conversation, std::uint32_t count) {
    // `exchange` gives the old count: going from 3 to 0 writes to the store, 0 to 0 does not.
    // `on_frame` relies on this.
    if (std::exchange(conversation.unread_count, count) != count) {
        store_.update_unread(conversation.id, count);
    }
}

void ChatApp::note_last_message(Conversation& conversation, std::uint64_t time_ms,
                                std::string preview) {
    // Stored before the text is moved into the conversation; the other way round, a moved-from
    // string would be saved.
    store_.update_last_message(conversation.id, time_ms, preview);
    conversation.last_message_at_ms = conversation.updated_at_ms = time_ms;
    conversation.last_preview = std::move(preview);
}

void ChatApp::on_clear_history() {
    // Empties only the rows on screen. The stored messages stay and are loaded when the
    // conversation is next shown.
    state_.set_transcript({});
    panel_.request_scroll_to_end();
}

void ChatApp::delete_selected_conversation() {
    if (state_.selected_conversation() == nullptr) {
        return;
    }
    // Sent while the peer is still selected; once the conversation is gone there is nobody to
    // address it to.
    send_typing_stop();
    if (!delete_conversation(state_.selected_conversation_id())) {
        // Hidden now, it would come back with the next start.
        return notify("The conversation cannot be deleted: " + store_.database().problem() +
                          ". It stays as it is.",
                      "warn", kWarningSeconds);
    }
    // The selected id still names the deleted conversation, so `select_conversation` does not take
    // the first one for the current one and loads it.
    if (state_.conversations.empty()) {
        show_conversation(ConversationId::None);
    } else {
        select_conversation(state_.conversations.front().id);
    }
}

bool ChatApp::delete_conversation(ConversationId id) {
    // The store goes first, so that a failure leaves the list as it was. Erasing moves the later
    // entries, so a pointer to a conversation must not be used after this call.
    if (!store_.delete_conversation(id)) {
        return false;
    }
    std::erase_if(state_.conversations, [id](const Conversation& other) { return other.id == id; });
    return true;
}

void ChatApp::on_add_demo_peer() {
    state_.peers.push_back({.id = NodeId{0xBEEF},
                            .name = "demo-peer",
                            .address = "192.168.1.42",
                            .state = PeerState::Connected});
    // Has to come first: the lookup that follows is dereferenced without a test and relies on the
    // conversation being listed.
    list_conversation_with(state_.peers.back());
    // The user asked for it, and nobody's beacons will keep it listed.
    keep_conversation(*state_.find_conversation(conversation_with(NodeId{0xBEEF})));
    panel_.request_scroll_to_end();
}

void ChatApp::on_peer_details() {
    if (state_.selected_conversation() != nullptr) {
        peer_dialog_.open();
        refresh_peer_dialog();
    }
}

// Also called every frame, so the dialog follows changes in trust and closes once no conversation
// is selected.
void ChatApp::refresh_peer_dialog() {
    const Conversation* conversation = state_.selected_conversation();
    if (conversation == nullptr || !peer_dialog_.is_open()) {
        return peer_dialog_.close();
    }
    PeerDetails details = trust_.describe(peer_for(conversation->remote_node_id));
    if (identity_.available()) {
        details.own_fingerprint = security::fingerprint_full(identity_.device().fingerprint);
    }
    peer_dialog_.show(details);
}

// A peer who is not listed gets a summary made from the node id and the conversation's title, or
// an empty name without one, so trust can still be changed for it.
PeerSummary ChatApp::peer_for(NodeId node) const {
    if (const PeerSummary* listed = state_.find_peer(node)) {
        return trust_.identify(*listed);
    }
    const Conversation* conversation = state_.find_conversation(conversation_with(node));
    return trust_.identify(
        {.id = node, .name = conversation != nullptr ? conversation->title : ""});
}

void ChatApp::execute_trust_action(TrustAction action, NodeId node) {
    // A decision is worth keeping, and so is the conversation with the peer it is about.
    if (Conversation* conversation = state_.find_conversation(conversation_with(node));
        conversation != nullptr && !conversation->kept && action != TrustAction::CopyKey) {
        // Copying a key decides nothing, so that alone does not make an idle conversation last.
        keep_conversation(*conversation);
    }
    // The keeper's answer tells whether the peer is to be disconnected.
    if (trust_.execute_trust_action(action, peer_for(node))) {
        transport_->disconnect_peer(node);
    }
}

void ChatApp::execute_permission_action(PermissionAction action, NodeId node) {
    trust_.execute_permission_action(action, peer_for(node));
}

}  // namespace tindral::plugin::parley
