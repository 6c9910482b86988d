// The frames of a session's byte stream. Bytes are held in strings throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parley/protocol/ids.hpp"

namespace tindral::plugin::parley {

inline constexpr std::string_view kMagic = "ZR";
inline constexpr std::uint8_t kProtocolVersion = 1;
inline constexpr std::size_t kFrameHeaderSize = 12;
inline constexpr std::size_t kMaxPayloadSize = 65536;

enum class FrameType : std::uint8_t {
    ping = 0x03,
    pong = 0x04,
    goodbye = 0x05,
    auth_hello = 0x06,
    auth_response = 0x07,
    auth_complete = 0x08,
    chat_post = 0x10,
    chat_ack = 0x11,
    typing_start = 0x20,
    typing_stop = 0x21,
    blob_offer = 0x30,
    blob_accept = 0x31,
    blob_reject = 0x32,
    blob_chunk = 0x33,
    blob_complete = 0x34,
    blob_cancel = 0x35,
    secure_envelope = 0x40,
};

constexpr bool is_blob_frame(FrameType type) {
    return type >= FrameType::blob_offer && type <= FrameType::blob_cancel;
}

/// The frames that travel only inside an envelope.
constexpr bool is_application_frame(FrameType type) {
    using enum FrameType;
    return type == chat_post || type == chat_ack || type == typing_start || type == typing_stop ||
           is_blob_frame(type);
}

struct FrameHeader {
    std::uint8_t version = kProtocolVersion;
    FrameType type{1};
    std::uint8_t flags = 0;
    std::uint16_t stream_id = 0;
    std::uint32_t payload_length = 0;
};

struct Frame {
    FrameHeader header;
    std::string payload;
};

std::string encode_frame_header(const FrameHeader& header);
/// The header that `bytes` begin with; nothing when they are too few or lack the magic.
std::optional<FrameHeader> decode_frame_header(std::string_view bytes);

// The builders leave it to the sender to keep within kMaxPayloadSize.
std::string build_frame(FrameType type, std::string_view payload = {});
std::string build_frame_with_stream(FrameType type, std::uint16_t stream_id,
                                    std::string_view payload);

struct BlobChunk {
    BlobId blob_id{};
    std::uint64_t offset = 0;
    std::string_view bytes;
};

std::string build_blob_chunk_frame(std::uint16_t stream_id, const BlobChunk& chunk);
/// The chunk's bytes are a view into `payload`.
std::optional<BlobChunk> parse_blob_chunk(std::string_view payload);

/// Cuts a byte stream into frames, however it arrives.
class FrameReader {
public:
    void append(std::string_view bytes);

    /// Nothing while the next frame is incomplete, and for good once the stream is broken.
    std::optional<Frame> next();

    /// How the stream is broken: "bad_magic" or "oversized_payload". Null while it is sound.
    const char* fault() const { return fault_; }
    /// The bytes that are held and not yet taken as frames.
    std::size_t size() const { return buffer_.size() - consumed_; }

private:
    std::string buffer_;
    std::size_t consumed_ = 0;
    const char* fault_ = nullptr;
};

}  // namespace tindral::plugin::parley
