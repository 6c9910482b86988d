// The JSON payloads of the frames; members are named as their keys are.
//
// A decoder gives nothing for a text that is not one JSON object, for a value of the wrong type,
// and for a payload that lacks what is noted at its record. An encoder replaces bytes that are not
// UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/protocol/chat_model.hpp"
#include "parley/protocol/frames.hpp"

namespace tindral::plugin::parley {

/// How either side of a handshake introduces itself. Needs `v` 1, and 64 characters each of `pk`,
/// `nonce` and `epk`; whether they are hexadecimal is the handshake's concern.
struct AuthIntroduction {
    std::uint8_t v = kProtocolVersion;
    std::string name;
    std::string pk;
    std::string nonce;
    std::string epk;
    std::uint32_t caps = kOwnCapabilities;
    std::string fp;
};

struct AuthHelloPayload : AuthIntroduction {
    std::uint16_t tcp_port = 0;
};

/// Needs 128 characters of `sig`, as does the completion.
struct AuthResponsePayload : AuthIntroduction {
    std::string sig;
};

struct AuthCompletePayload {
    std::string sig;
};

/// Needs a `msg_id`, as does the acknowledgement. The sender is the session's peer.
struct ChatPostPayload {
    MessageId msg_id{};
    ConversationId conv_id{};
    MessageKind kind = MessageKind::Normal;
    std::vector<ContentPart> parts;
    std::uint64_t ts = 0;
};

struct ChatAckPayload {
    MessageId msg_id{};
};

struct TypingStartPayload {
    ConversationId conv_id{};
    NodeId node_id{};
    std::string display_name;
};

struct TypingStopPayload {
    ConversationId conv_id{};
    NodeId node_id{};
};

/// Needs a `blob_id`, as do all the payloads of a transfer.
struct BlobOfferPayload {
    MessageId msg_id{};
    ConversationId conv_id{};
    BlobId blob_id{};
    std::string filename;
    std::string mime_type;
    std::uint64_t byte_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t duration_ms = 0;
};

struct BlobAcceptPayload {
    BlobId blob_id{};
};

struct BlobRejectPayload {
    BlobId blob_id{};
    std::string reason;
};

using BlobCompletePayload = BlobAcceptPayload;
using BlobCancelPayload = BlobRejectPayload;

/// Presence without authentication, which no frame type carries. Needs a `node_id`.
struct HelloAckPayload {
    NodeId node_id{};
    std::string name;
    std::uint8_t v = 0;
    std::uint32_t caps = 0;
    std::string fp;
};

struct HelloPayload : HelloAckPayload {
    std::uint16_t tcp_port = 0;
};

std::string encode_auth_hello(const AuthHelloPayload& payload);
std::string encode_auth_response(const AuthResponsePayload& payload);
std::string encode_auth_complete(const AuthCompletePayload& payload);
std::string encode_chat_post(const ChatPostPayload& payload);
std::string encode_chat_ack(const ChatAckPayload& payload);
std::string encode_typing_start(const TypingStartPayload& payload);
std::string encode_typing_stop(const TypingStopPayload& payload);
std::string encode_blob_offer(const BlobOfferPayload& payload);
std::string encode_blob_accept(const BlobAcceptPayload& payload);
std::string encode_blob_reject(const BlobRejectPayload& payload);
std::string encode_hello(const HelloPayload& payload);
std::string encode_hello_ack(const HelloAckPayload& payload);

std::optional<AuthHelloPayload> decode_auth_hello(std::string_view text);
std::optional<AuthResponsePayload> decode_auth_response(std::string_view text);
std::optional<AuthCompletePayload> decode_auth_complete(std::string_view text);
std::optional<ChatPostPayload> decode_chat_post(std::string_view text);
std::optional<ChatAckPayload> decode_chat_ack(std::string_view text);
std::optional<TypingStartPayload> decode_typing_start(std::string_view text);
std::optional<TypingStopPayload> decode_typing_stop(std::string_view text);
std::optional<BlobOfferPayload> decode_blob_offer(std::string_view text);
std::optional<BlobAcceptPayload> decode_blob_accept(std::string_view text);
/// The blob of an offer that names one but gives a size that is no unsigned 64-bit number, such as
/// 1e30; nothing for any other text.
std::optional<BlobId> blob_offered_with_invalid_size(std::string_view text);
std::optional<BlobRejectPayload> decode_blob_reject(std::string_view text);
std::optional<HelloPayload> decode_hello(std::string_view text);
std::optional<HelloAckPayload> decode_hello_ack(std::string_view text);

inline constexpr auto& encode_blob_complete = encode_blob_accept;
inline constexpr auto& decode_blob_complete = decode_blob_accept;
inline constexpr auto& encode_blob_cancel = encode_blob_reject;
inline constexpr auto& decode_blob_cancel = decode_blob_reject;

}  // namespace tindral::plugin::parley
