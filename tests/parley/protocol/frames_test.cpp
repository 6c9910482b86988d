/*
 * Checks how frames are written to a byte stream and cut out of it again. The builders make the
 * bytes, append feeds them to a reader, next hands out whole frames, and fault tells a broken
 * stream from one that is merely short.
 */
#include "parley/protocol/frames.hpp"

#include <gmock/gmock.h>

namespace tindral::plugin::parley {
namespace {

using namespace std::string_literals;

TEST(Frames, AChunkIsLaidOutBigEndian) {
    const std::string frame =
        build_blob_chunk_frame(0x1234, {BlobId{0xF102030405060708}, 0x0100, "xy"});
    // Twelve header bytes come first: magic, version, type, four bytes of stream id and four of
    // length. The length 0x12 is 18: eight bytes of blob id, eight of offset and two of data.
    EXPECT_EQ(frame,
              "ZR\x01\x33\0\0\x12\x34\0\0\0\x12"
              "\xF1\x02\x03\x04\x05\x06\x07\x08\0\0\0\0\0\0\x01\0xy"s);

    const std::string payload = frame.substr(kFrameHeaderSize);
    const BlobChunk chunk = parse_blob_chunk(payload).value();
    EXPECT_EQ(chunk.blob_id, BlobId{0xF102030405060708});
    EXPECT_EQ(chunk.offset, 0x0100);
    EXPECT_EQ(chunk.bytes, "xy");
    // Sixteen bytes hold both fields and an empty chunk, which is valid; fifteen cut the offset.
    EXPECT_TRUE(parse_blob_chunk(payload.substr(0, 16)));
    EXPECT_FALSE(parse_blob_chunk(payload.substr(0, 15)));
}

TEST(FrameReader, FindsTheSameFramesHoweverTheStreamIsCut) {
    const std::vector<std::string> payloads{"", "one", std::string(kMaxPayloadSize, 'x'), "two"};
    std::string stream;
    for (const std::string& payload : payloads) {
        stream += build_frame(FrameType::chat_post, payload);
    }
    stream[2] = 7;  // nothing acts on the version

    // Steps of 11 and 13 end the first piece just before and just after the 12-byte header is
    // complete.
    for (const std::size_t step : {1, 11, 13, 4096, 1 << 20}) {
        FrameReader reader;
        std::vector<std::string> found;
        for (std::size_t at = 0; at < stream.size(); at += step) {
            reader.append(std::string_view(stream).substr(at, step));
            // One append can complete several frames, so the reader is drained before the next
            // piece.
            while (const auto frame = reader.next()) {
                found.push_back(frame->payload);
            }
        }
        EXPECT_TRUE(found == payloads) << step;
        EXPECT_EQ(reader.fault(), nullptr);
    }
}

// Each input is a header alone. With the length 0xFFFFFFFF, a 32-bit sum with the header size
// would wrap to 11 and seem to fit.
TEST(FrameReader, RefusesABadHeaderWithoutWaitingForItsPayload) {
    for (const auto& [bytes, fault] :
         {std::pair{"zr\x01\x03\0\0\0\0\0\0\0\0"s, "bad_magic"},
          {encode_frame_header({.payload_length = kMaxPayloadSize + 1}), "oversized_payload"},
          {encode_frame_header({.payload_length = 0xFFFFFFFF}), "oversized_payload"}}) {
        FrameReader reader;
        reader.append(bytes);
        EXPECT_FALSE(reader.next());
        EXPECT_STREQ(reader.fault(), fault);
    }
}

}  // namespace
}  // namespace tindral::plugin::parley
