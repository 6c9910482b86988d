/*
 * Builds and parses the binary frames: a fixed header with big-endian numbers, then the payload.
 * The build functions derive the length field from the payload they are given. FrameReader goes
 * the other way, collecting bytes as they arrive through append and giving out whole frames
 * through next. A chunk of a blob has a small binary header of its own within the payload.
 */
#include "parley/protocol/frames.hpp"

#include <utility>

#include "parley/security/big_endian.hpp"

namespace tindral::plugin::parley {
namespace {

// Offsets in a frame header; byte 5 is reserved.
constexpr std::size_t kVersionAt = 2;
constexpr std::size_t kTypeAt = 3;
constexpr std::size_t kFlagsAt = 4;
constexpr std::size_t kStreamAt = 6;
constexpr std::size_t kLengthAt = 8;

// Offsets in a chunk's payload, which begins with the blob id.
constexpr std::size_t kChunkOffsetAt = 8;
// The id and the offset take 8 bytes each, so the data starts at 16.
constexpr std::size_t kChunkBytesAt = 16;

std::string header_for(FrameType type, std::uint16_t stream_id, std::size_t payload_size) {
    return encode_frame_header({.type = type,
                                .stream_id = stream_id,
                                .payload_length = static_cast<std::uint32_t>(payload_size)});
}

}  // namespace

// Growing the string fills it with zeros, which is what leaves the reserved byte 0. A payload
// length of 300 is stored as the bytes 0, 0, 1, 44.
std::string encode_frame_header(const FrameHeader& header) {
    std::string bytes(kMagic);
    bytes.resize(kFrameHeaderSize);
    bytes[kVersionAt] = static_cast<char>(header.version);
    bytes[kTypeAt] = static_cast<char>(header.type);
    bytes[kFlagsAt] = static_cast<char>(header.flags);
    store_big_endian(header.stream_id, &bytes[kStreamAt]);
    store_big_endian(header.payload_length, &bytes[kLengthAt]);
    return bytes;
}

std::optional<FrameHeader> decode_frame_header(std::string_view bytes) {
    if (bytes.size() < kFrameHeaderSize || !bytes.starts_with(kMagic)) {
        return std::nullopt;
    }
    // Version and type are passed on as found, even a type that has no enumerator, so telling them
    // apart is left to the caller.
    return FrameHeader{.version = static_cast<std::uint8_t>(bytes[kVersionAt]),
                       .type = FrameType{static_cast<std::uint8_t>(bytes[kTypeAt])},
                       .flags = static_cast<std::uint8_t>(bytes[kFlagsAt]),
                       .stream_id = load_big_endian<std::uint16_t>(&bytes[kStreamAt]),
                       .payload_length = load_big_endian<std::uint32_t>(&bytes[kLengthAt])};
}

std::string build_frame(FrameType type, std::string_view payload) {
    return build_frame_with_stream(type, 0, payload);
}

std::string build_frame_with_stream(FrameType type, std::uint16_t stream_id,
                                    std::string_view payload) {
    std::string frame = header_for(type, stream_id, payload.size());
    frame += payload;
    return frame;
}

std::string build_blob_chunk_frame(std::uint16_t stream_id, const BlobChunk& chunk) {
    // The length counts the chunk's own header: 1000 bytes of data make a payload of 1016.
    std::string frame =
        header_for(FrameType::blob_chunk, stream_id, kChunkBytesAt + chunk.bytes.size());
    frame.resize(kFrameHeaderSize + kChunkBytesAt);
    store_big_endian(value_of(chunk.blob_id), &frame[kFrameHeaderSize]);
    store_big_endian(chunk.offset, &frame[kFrameHeaderSize + kChunkOffsetAt]);
    frame += chunk.bytes;
    return frame;
}

std::optional<BlobChunk> parse_blob_chunk(std::string_view payload) {
    if (payload.size() < kChunkBytesAt) {
        return std::nullopt;
    }
    // The data is a view into the payload, which must outlive the chunk. A payload of exactly 16
    // bytes gives an empty one.
    return BlobChunk{BlobId{load_big_endian<std::uint64_t>(&payload.front())},
                     load_big_endian<std::uint64_t>(&payload[kChunkOffsetAt]),
                     payload.substr(kChunkBytesAt)};
}

void FrameReader::append(std::string_view bytes) {
    // Frames already given out are dropped here in one go, so next only has to move an index. The
    // index returns to 0 in the same step, or it would point past the wrong bytes.
    buffer_.erase(0, std::exchange(consumed_, 0));
    buffer_ += bytes;
}

std::optional<Frame> FrameReader::next() {
    const std::string_view rest = std::string_view(buffer_).substr(consumed_);
    if (rest.size() < kFrameHeaderSize) {
        return std::nullopt;
    }
    const std::optional<FrameHeader> header = decode_frame_header(rest);
    // The length is judged before its payload is awaited, so an oversized frame is not collected
    // first. Nothing is consumed, and later calls meet the same header and fail again. Since an
    // incomplete frame also gives nothing, only the fault tells the two apart.
    if (!header || header->payload_length > kMaxPayloadSize) {
        fault_ = header ? "oversized_payload" : "bad_magic";
        return std::nullopt;
    }
    if (rest.size() < kFrameHeaderSize + header->payload_length) {
        return std::nullopt;
    }
    // Advancing the index leaves the buffer untouched, so the view is still valid for the copy
    // below.
    consumed_ += kFrameHeaderSize + header->payload_length;
    return Frame{*header, std::string(rest.substr(kFrameHeaderSize, header->payload_length))};
}

}  // namespace tindral::plugin::parley
