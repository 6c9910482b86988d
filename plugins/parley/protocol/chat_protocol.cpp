/*
 * Translates the payload records to and from JSON text. A tuple of fields pairs each key with a
 * member, and the generic encode and decode work from such a tuple; decode then applies the
 * conditions that its caller passes. Chat posts take a longer way, because their kind and parts
 * need a conversion that the tuple does not do. A refusal is an empty optional and carries no
 * reason.
 */
#include "parley/protocol/chat_protocol.hpp"

#include <array>
#include <utility>

#include "parley/protocol/json_fields.hpp"

namespace tindral::plugin::parley {
namespace {

using wire::Field;

// Lengths are counted in characters of text: 64 hexadecimal digits spell 32 bytes, and 128 spell
// 64.
constexpr std::size_t kKeyDigits = 64;
constexpr std::size_t kSignatureDigits = 128;

// Pointers to members of the base also work on the derived records, so the hello and the response
// share these keys, and a field added here enters both.
constexpr std::tuple kIntroduction{
    Field{"v", &AuthIntroduction::v},     Field{"name", &AuthIntroduction::name},
    Field{"pk", &AuthIntroduction::pk},   Field{"nonce", &AuthIntroduction::nonce},
    Field{"epk", &AuthIntroduction::epk}, Field{"caps", &AuthIntroduction::caps},
    Field{"fp", &AuthIntroduction::fp}};
constexpr auto kAuthHello =
    std::tuple_cat(kIntroduction, std::tuple{Field{"tcp_port", &AuthHelloPayload::tcp_port}});
constexpr auto kAuthResponse =
    std::tuple_cat(kIntroduction, std::tuple{Field{"sig", &AuthResponsePayload::sig}});
constexpr std::tuple kAuthComplete{Field{"sig", &AuthCompletePayload::sig}};

// The kind and the parts are absent on purpose of the table: encode_chat_post and decode_chat_post
// handle them by hand, and a new field of a plain type belongs here.
constexpr std::tuple kChatPost{Field{"msg_id", &ChatPostPayload::msg_id},
                               Field{"conv_id", &ChatPostPayload::conv_id},
                               Field{"ts", &ChatPostPayload::ts}};
constexpr std::tuple kChatAck{Field{"msg_id", &ChatAckPayload::msg_id}};

constexpr std::tuple kTypingStart{Field{"conv_id", &TypingStartPayload::conv_id},
                                  Field{"node_id", &TypingStartPayload::node_id},
                                  Field{"display_name", &TypingStartPayload::display_name}};
constexpr std::tuple kTypingStop{Field{"conv_id", &TypingStopPayload::conv_id},
                                 Field{"node_id", &TypingStopPayload::node_id}};

constexpr std::tuple kBlobOffer{Field{"msg_id", &BlobOfferPayload::msg_id},
                                Field{"conv_id", &BlobOfferPayload::conv_id},
                                Field{"blob_id", &BlobOfferPayload::blob_id},
                                Field{"filename", &BlobOfferPayload::filename},
                                Field{"mime_type", &BlobOfferPayload::mime_type},
                                Field{"byte_size", &BlobOfferPayload::byte_size},
                                Field{"width", &BlobOfferPayload::width},
                                Field{"height", &BlobOfferPayload::height},
                                Field{"duration_ms", &BlobOfferPayload::duration_ms}};
constexpr std::tuple kBlobAccept{Field{"blob_id", &BlobAcceptPayload::blob_id}};
constexpr std::tuple kBlobReject{Field{"blob_id", &BlobRejectPayload::blob_id},
                                 Field{"reason", &BlobRejectPayload::reason}};

constexpr std::tuple kHelloAck{
    Field{"node_id", &HelloAckPayload::node_id}, Field{"name", &HelloAckPayload::name},
    Field{"v", &HelloAckPayload::v}, Field{"caps", &HelloAckPayload::caps},
    Field{"fp", &HelloAckPayload::fp, wire::Written::WhenSet}};
constexpr auto kHello =
    std::tuple_cat(kHelloAck, std::tuple{Field{"tcp_port", &HelloPayload::tcp_port}});

/// Any other kind, and any other name, counts as normal.
constexpr std::array<std::pair<MessageKind, const char*>, 2> kKindNames{
    {{MessageKind::System, "system"}, {MessageKind::CommandResult, "command_result"}}};

// Normal has no row, so it gets its name from the fallback, as would a kind added to the
// enumeration but not to the table.
const char* name_of(MessageKind kind) {
    const auto* found = std::ranges::find(kKindNames, kind, [](auto row) { return row.first; });
    return found != kKindNames.end() ? found->second : "normal";
}

// The projection yields a C string, but the other side is a std::string, so the comparison is by
// characters and not by address.
MessageKind kind_named(const std::string& name) {
    const auto* found = std::ranges::find(kKindNames, name, [](auto row) { return row.second; });
    return found != kKindNames.end() ? found->first : MessageKind::Normal;
}

// What a payload must have.
constexpr auto kMessageId = [](const auto& payload) { return payload.msg_id != MessageId::None; };
constexpr auto kBlobId = [](const auto& payload) { return payload.blob_id != BlobId::None; };
constexpr auto kNodeId = [](const auto& payload) { return payload.node_id != NodeId::None; };
constexpr auto kSignature = [](const auto& signer) {
    return signer.sig.size() == kSignatureDigits;
};
// Takes the base record, so one condition serves both the hello and the response. Only the version
// and the lengths are tested, not which characters the strings hold.
constexpr auto kKeys = [](const AuthIntroduction& payload) {
    return payload.v == kProtocolVersion && payload.pk.size() == kKeyDigits &&
           payload.nonce.size() == kKeyDigits && payload.epk.size() == kKeyDigits;
};

// Applies none of the conditions that decode does: a record without its id or signature is written
// all the same, and it is the reader that refuses it.
std::string encode(const auto& payload, const auto& fields) {
    return dump_json(wire::write_record(payload, fields));
}

// Reads the record first and tests it afterwards. The conditions run from left to right and stop
// at the first that fails; with none given the fold is true, and a record that could be read is
// accepted.
template <class Payload>
std::optional<Payload> decode(std::string_view text, const auto& fields, auto... needs) {
    Payload defaults;
    // The record's own default is this device's capabilities, 7. Left in place, it would credit a
    // peer that sends no caps with abilities it never announced, so reading starts from 0.
    if constexpr (std::is_base_of_v<AuthIntroduction, Payload>) {
        defaults.caps = 0;
    }
    std::optional<Payload> payload = wire::read_record(wire::parse(text), fields, defaults);
    return payload && (needs(*payload) && ...) ? std::move(payload) : std::nullopt;
}

}  // namespace

std::string encode_chat_post(const ChatPostPayload& payload) {
    // The table writes the plain members; the two that need conversion are then added to the same
    // object, the kind as a word and the parts as an array.
    Json object = wire::write_record(payload, kChatPost);
    object["kind"] = name_of(payload.kind);
    object["parts"] = wire::write_content_parts(payload.parts);
    return dump_json(object);
}

std::optional<ChatPostPayload> decode_chat_post(std::string_view text) {
    const Json object = wire::parse(text);
    std::optional<ChatPostPayload> post = wire::read_record<ChatPostPayload>(object, kChatPost);
    std::string kind;
    // The kind goes through a local string, because the record holds an enumerator. A value that
    // cannot be read as a string loses the post, while an unfamiliar word only makes it Normal.
    if (!post || !kMessageId(*post) || !wire::read_member(object, "kind", kind)) {
        return std::nullopt;
    }
    post->kind = kind_named(kind);
    // Parts cannot fail the post: an element that is not understood comes back as a notice in its
    // place.
    post->parts = wire::read_content_parts(array_member(object, "parts"));
    return post;
}

std::string encode_auth_hello(const AuthHelloPayload& payload) {
    return encode(payload, kAuthHello);
}

std::optional<AuthHelloPayload> decode_auth_hello(std::string_view text) {
    return decode<AuthHelloPayload>(text, kAuthHello, kKeys);
}

std::string encode_auth_response(const AuthResponsePayload& payload) {
    return encode(payload, kAuthResponse);
}

// A response must satisfy both conditions, the keys before the signature. Only the signature's
// length is looked at; verifying it is not done here.
std::optional<AuthResponsePayload> decode_auth_response(std::string_view text) {
    return decode<AuthResponsePayload>(text, kAuthResponse, kKeys, kSignature);
}

std::string encode_auth_complete(const AuthCompletePayload& payload) {
    return encode(payload, kAuthComplete);
}

std::optional<AuthCompletePayload> decode_auth_complete(std::string_view text) {
    return decode<AuthCompletePayload>(text, kAuthComplete, kSignature);
}

std::string encode_chat_ack(const ChatAckPayload& payload) {
    return encode(payload, kChatAck);
}

std::optional<ChatAckPayload> decode_chat_ack(std::string_view text) {
    return decode<ChatAckPayload>(text, kChatAck, kMessageId);
}

std::string encode_typing_start(const TypingStartPayload& payload) {
    return encode(payload, kTypingStart);
}

// No condition is passed, so a typing payload whose ids are None still decodes.
std::optional<TypingStartPayload> decode_typing_start(std::string_view text) {
    return decode<TypingStartPayload>(text, kTypingStart);
}

std::string encode_typing_stop(const TypingStopPayload& payload) {
    return encode(payload, kTypingStop);
}

std::optional<TypingStopPayload> decode_typing_stop(std::string_view text) {
    return decode<TypingStopPayload>(text, kTypingStop);
}

std::string encode_blob_offer(const BlobOfferPayload& payload) {
    return encode(payload, kBlobOffer);
}

// The blob id is the only requirement: an offer with a msg_id of None or a byte_size of 0 is
// passed on.
std::optional<BlobOfferPayload> decode_blob_offer(std::string_view text) {
    return decode<BlobOfferPayload>(text, kBlobOffer, kBlobId);
}

// Recovers the id from an offer that decode_blob_offer gives up on. The text is read again as an
// acceptance, whose only field is the blob id, so the bad size does not get in the way. An offer
// of blob 5 with a byte_size of -1 gives 5; with a byte_size of 10, or with none, it gives
// nothing.
std::optional<BlobId> blob_offered_with_invalid_size(std::string_view text) {
    const Json object = wire::parse(text);
    const std::optional<BlobAcceptPayload> named = decode_blob_accept(text);
    const Json* size = object.is_object() ? find_member(object, "byte_size") : nullptr;
    const bool invalid = size != nullptr && !wire::integer_from<std::uint64_t>(*size);
    return named && invalid ? std::optional(named->blob_id) : std::nullopt;
}

// The completion of a transfer is an alias of this record and this encoder, so a change here
// alters both payloads.
std::string encode_blob_accept(const BlobAcceptPayload& payload) {
    return encode(payload, kBlobAccept);
}

std::optional<BlobAcceptPayload> decode_blob_accept(std::string_view text) {
    return decode<BlobAcceptPayload>(text, kBlobAccept, kBlobId);
}

// Likewise shared, with the cancellation, which therefore also carries a reason.
std::string encode_blob_reject(const BlobRejectPayload& payload) {
    return encode(payload, kBlobReject);
}

std::optional<BlobRejectPayload> decode_blob_reject(std::string_view text) {
    return decode<BlobRejectPayload>(text, kBlobReject, kBlobId);
}

std::string encode_hello(const HelloPayload& payload) {
    return encode(payload, kHello);
}

// Needs no reset of caps as the handshake's records do, since the default here is already 0.
std::optional<HelloPayload> decode_hello(std::string_view text) {
    return decode<HelloPayload>(text, kHello, kNodeId);
}

std::string encode_hello_ack(const HelloAckPayload& payload) {
    return encode(payload, kHelloAck);
}

std::optional<HelloAckPayload> decode_hello_ack(std::string_view text) {
    return decode<HelloAckPayload>(text, kHelloAck, kNodeId);
}

}  // namespace tindral::plugin::parley
