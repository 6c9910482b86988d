// What a view shows, copied out of the state so that callbacks may change that meanwhile.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "parley/protocol/chat_model.hpp"
#include "parley/ui/chat_message.hpp"

namespace tindral::plugin::parley {

struct ConversationItem {
    ConversationId id{};
    NodeId peer{};
    std::string title;
    bool online = false;  ///< the peer is listed
    bool connected = false;
    std::uint32_t unread = 0;
    bool typing = false;
    std::string preview;
    std::uint64_t last_message_at_ms = 0;
};

struct PeerSecurityInfo {
    security::TrustState trust_state{};
    SessionStatus session_status{};
    std::string announced_fingerprint;
    std::string verified_fingerprint;
    std::string public_key;
    security::PermissionMask permissions{};
};

struct ChatViewModel {
    std::string username;
    std::string room;
    bool focused = false;
    bool drag_hover = false;
    std::uint32_t total_unread = 0;
    std::int32_t scroll_offset = 0;
    ConversationId selected_conversation{};
    std::vector<ConversationItem> conversations;
    std::vector<ChatMessage> transcript;
    std::string typing_text;
    std::string identity_fingerprint;
    bool identity_available = false;
    bool history_kept = true;
    bool history_open = true;
    std::map<NodeId, PeerSecurityInfo> peer_security;
    std::map<NodeId, std::string> trust_labels;  ///< only of peers that the user has decided on

    /// Null when no conversation is selected.
    const ConversationItem* selected_item() const;
};

/// "Trusted", "Blocked" or "Revoked"; null for any other state.
const char* trust_label(security::TrustState state);

}  // namespace tindral::plugin::parley
