#include "parley/net/chat_lan_transport.hpp"

namespace tindral::plugin::parley {
namespace {

using security::PermissionMask;

constexpr std::size_t kRememberedMessages = 1024;

}  // namespace

bool LanTransport::is_peer_permitted(NodeId node, PermissionMask mask) const {
    const RemoteDevice* peer = sessions_.verified_peer(node);
    if (peer == nullptr) {
        return false;
    }
    const auto ask = [&] {
        return authorizer_.is_permitted(security::IdentityKind::DeviceKey,
                                        peer->verified_fingerprint, mask);
    };
    if (!ticking_) {
        return ask();
    }
    const auto [answer, fresh] = permitted_.try_emplace({peer->verified_fingerprint, mask});
    answer->second = fresh ? ask() : answer->second;
    return answer->second;
}

bool LanTransport::is_trusted(const RemoteDevice& peer) const {
    return authorizer_.is_authorised(security::IdentityKind::DeviceKey, peer.verified_fingerprint);
}

void LanTransport::on_frame_received(NodeId node, const Frame& frame) {
    const FrameType type = frame.header.type;
    const auto needed = is_blob_frame(type) ? PermissionMask::FileTransfer : PermissionMask::Chat;
    if (!is_peer_permitted(node, needed)) {
        return;
    }
    switch (type) {
        case FrameType::chat_post: return on_chat_post(node, frame.payload);
        case FrameType::chat_ack: return on_chat_ack(node, frame.payload);
        case FrameType::typing_start:
        case FrameType::typing_stop: return on_typing(node, frame);
        default:
            // An offer is for a post that came before it, and that post has to be kept first.
            keep_received_posts();
            return transfers_.handle_frame(node, frame);
    }
}

void LanTransport::on_chat_post(NodeId node, std::string_view payload) {
    std::optional<ChatPostPayload> post = decode_chat_post(payload);
    if (!post) {
        return;
    }
    if (seen_message_ids_.contains(post->msg_id)) {
        sessions_.send_frame(node, FrameType::chat_ack, encode_chat_ack({post->msg_id}));
        return;
    }
    if (received_ids_.insert(post->msg_id).second) {
        received_posts_.push_back(Message{.id = post->msg_id,
                                          .conversation = post->conv_id,
                                          .sender = node,
                                          .sender_name = sessions_.verified_peer(node)->name,
                                          .timestamp_ms = post->ts,
                                          .kind = post->kind,
                                          .parts = std::move(post->parts),
                                          .delivery = DeliveryState::Delivered});
    }
    owed_acks_.emplace_back(node, post->msg_id);
    if (!ticking_) {
        keep_received_posts();
    }
}

// One store for all the posts of a tick, rather than one for each: a flood then costs a commit a
// frame. A post that was not kept must come again, so it is neither acknowledged nor remembered.
void LanTransport::keep_received_posts() {
    if (owed_acks_.empty()) {
        return;
    }
    std::vector<Message> posts = std::exchange(received_posts_, {});
    const std::vector<std::pair<NodeId, MessageId>> acks = std::exchange(owed_acks_, {});
    received_ids_.clear();
    if (!callbacks_.on_posts || !callbacks_.on_posts(std::move(posts))) {
        return;
    }
    for (const auto& [node, id] : acks) {
        remember_message(id);
        sessions_.send_frame(node, FrameType::chat_ack, encode_chat_ack({id}));
    }
}

/// False for an id that is remembered already.
bool LanTransport::remember_message(MessageId id) {
    if (!seen_message_ids_.insert(id).second) {
        return false;
    }
    seen_message_order_.push_back(id);
    if (seen_message_order_.size() > kRememberedMessages) {
        seen_message_ids_.erase(seen_message_order_.front());
        seen_message_order_.pop_front();
    }
    return true;
}

void LanTransport::on_chat_ack(NodeId node, std::string_view payload) {
    if (const std::optional<ChatAckPayload> ack = decode_chat_ack(payload)) {
        outbox_.acknowledge(node, ack->msg_id);
        emit(callbacks_.on_message, Message{.id = ack->msg_id,
                                            .sender = config_.node_id,
                                            .delivery = DeliveryState::Delivered});
    }
}

// Who is typing, and where, follows from the session; the ids in the payload are not believed.
void LanTransport::on_typing(NodeId node, const Frame& frame) {
    const ConversationId conversation = conversation_with(node);
    if (frame.header.type == FrameType::typing_stop) {
        if (decode_typing_stop(frame.payload)) {
            emit(callbacks_.on_ephemeral, TypingStopEvent{node, conversation});
        }
    } else if (const auto start = decode_typing_start(frame.payload)) {
        emit(callbacks_.on_ephemeral, TypingStartEvent{node, conversation, start->display_name});
    }
}

void LanTransport::send_message(const Message& message) {
    const NodeId peer = peer_of(message.conversation);
    std::string payload = encode_chat_post(
        {message.id, message.conversation, message.kind, message.parts, message.timestamp_ms});
    const bool sent = send_post(peer, payload);
    if (sent) {
        outbox_.hold(peer, message.id, std::move(payload), elapsed_, elapsed_ + Outbox::kFirstWait);
    }

    Message echo = message;
    echo.delivery = sent ? DeliveryState::Sent : DeliveryState::Failed;
    emit(callbacks_.on_message, std::move(echo));
}

void LanTransport::resend_message(const Message& message) {
    const NodeId peer = peer_of(message.conversation);
    // It goes with the peer's next session, or with the next tick if it has one now.
    outbox_.hold(peer, message.id,
                 encode_chat_post({message.id, message.conversation, message.kind, message.parts,
                                   message.timestamp_ms}),
                 elapsed_, elapsed_);
}

bool LanTransport::send_post(NodeId peer, const std::string& payload) {
    return is_peer_permitted(peer, PermissionMask::Chat) &&
           sessions_.send_frame(peer, FrameType::chat_post, payload);
}

// A post that the peer did not acknowledge may not have arrived, or the peer could not keep it.
// If it did keep it, the peer knows its id and acknowledges it without showing it twice.
void LanTransport::send_held_posts() {
    for (const auto& [peer, post] : outbox_.due(elapsed_)) {
        if (sessions_.is_connected(peer)) {
            send_post(peer, post->payload);
        }
    }
}

// When both devices dial at once, a post may have gone out on the connection that is then dropped.
void LanTransport::repeat_held_posts(NodeId node) {
    for (const Outbox::Post* post : outbox_.for_new_session(node, elapsed_)) {
        send_post(node, post->payload);
    }
}

void LanTransport::send_ephemeral(const EphemeralEvent& event) {
    if (const auto* started = std::get_if<TypingStartEvent>(&event)) {
        send_typing(started->conversation, FrameType::typing_start,
                    encode_typing_start({started->conversation, started->from, started->name}));
    } else if (const auto* stopped = std::get_if<TypingStopEvent>(&event)) {
        send_typing(stopped->conversation, FrameType::typing_stop,
                    encode_typing_stop({stopped->conversation, stopped->from}));
    }
}

void LanTransport::send_typing(ConversationId conversation, FrameType type,
                               std::string_view payload) {
    const NodeId peer = peer_of(conversation);
    if (is_peer_permitted(peer, PermissionMask::Chat) &&
        (sessions_.verified_peer(peer)->caps & kTypingCapability) != 0) {
        sessions_.send_frame(peer, type, payload);
    }
}

void LanTransport::begin_blob_upload(NodeId peer, ConversationId conversation, MessageId message,
                                     const std::string& filename, const BlobInfo& blob) {
    if (!sessions_.is_connected(peer)) {
        log("begin_blob_upload: peer not connected");
        emit(callbacks_.on_ephemeral, TransferFailedEvent{blob.id, "peer_not_connected"});
    } else if (!is_peer_permitted(peer, PermissionMask::FileTransfer)) {
        emit(callbacks_.on_ephemeral, TransferFailedEvent{blob.id, "not_permitted"});
    } else {
        transfers_.begin_upload(peer, conversation, message, filename, blob);
    }
}

}  // namespace tindral::plugin::parley
