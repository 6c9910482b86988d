/*
 * Copies the chat state into a model that views can read without going back to the state.
 * make_view_model() takes the plain fields first, then joins each conversation with its peer by
 * node id, and last adds what is known of the peers' security and who is typing.
 */
#include "parley/ui/view_model.hpp"

#include <algorithm>

#include "parley/ui/chat_state.hpp"

namespace tindral::plugin::parley {
namespace {

// A null peer is one that is not listed, so it is neither online nor connected. A listed peer in
// any state but Connected is online only.
ConversationItem item_of(const Conversation& conversation, const PeerSummary* peer) {
    return {.id = conversation.id,
            .peer = conversation.remote_node_id,
            .title = conversation.title,
            .online = peer != nullptr,
            .connected = peer != nullptr && peer->state == PeerState::Connected,
            .unread = conversation.unread_count,
            .typing = conversation.typing,
            .preview = conversation.last_preview,
            .last_message_at_ms = conversation.last_message_at_ms};
}

void add_security(ChatViewModel& model, const PeerSummary& peer) {
    // This return comes before both maps are written, so a peer has a trust label only if it also
    // has an entry in `peer_security`.
    if (!peer.has_announced_fingerprint() && peer.session_status == SessionStatus::None) {
        return;
    }
    // Filled by position: the order must stay that of PeerSecurityInfo's fields. Swapping two of
    // the strings would still compile.
    model.peer_security[peer.id] = {
        peer.trust_state,          peer.session_status, peer.announced_fingerprint,
        peer.verified_fingerprint, peer.public_key,     peer.permissions};
    if (const char* label = trust_label(peer.trust_state)) {
        model.trust_labels[peer.id] = label;
    }
}

}  // namespace

const char* trust_label(security::TrustState state) {
    switch (state) {
        case security::TrustState::Trusted: return "Trusted";
        case security::TrustState::Blocked: return "Blocked";
        case security::TrustState::Revoked: return "Revoked";
        default: return nullptr;
    }
}

const ConversationItem* ChatViewModel::selected_item() const {
    // The result points into `conversations` and is good only until that vector changes.
    const auto found =
        std::ranges::find(conversations, selected_conversation, &ConversationItem::id);
    return found != conversations.end() ? &*found : nullptr;
}

ChatViewModel ChatState::make_view_model() const {
    ChatViewModel model{.username = runtime_config.username,
                        .room = runtime_config.room,
                        .focused = focused,
                        .drag_hover = drag_hover,
                        .total_unread = total_unread(),
                        .scroll_offset = scroll_offset_,
                        .selected_conversation = selected_conversation_id_,
                        .transcript = transcript_,
                        .identity_fingerprint = identity_fingerprint,
                        .identity_available = identity_available,
                        .history_kept = history_kept,
                        .history_open = history_open};
    for (const Conversation& conversation : conversations) {
        model.conversations.push_back(
            item_of(conversation, find_peer(conversation.remote_node_id)));
    }
    for (const PeerSummary& peer : peers) {
        add_security(model, peer);
    }
    const Conversation* selected = selected_conversation();
    // A conversation can be typing without a name to show; the text then stays empty.
    if (selected != nullptr && selected->typing && !selected->typing_name.empty()) {
        model.typing_text = selected->typing_name + " is typing...";
    }
    return model;
}

}  // namespace tindral::plugin::parley
