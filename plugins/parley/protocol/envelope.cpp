/*
 * Seals a frame's payload inside a second frame and opens it again, with the inner header as the
 * data authenticated alongside.
 */
#include "parley/protocol/envelope.hpp"

namespace tindral::plugin::parley {

// The frame must hold at least a whole header, or taking the payload throws.
std::string wrap_secure_envelope(security::SecureChannel& channel, std::string_view frame) {
    const std::string_view header = frame.substr(0, kFrameHeaderSize);
    const std::string_view payload = frame.substr(kFrameHeaderSize);

    std::string envelope = encode_frame_header(
        {.type = FrameType::secure_envelope,
         .payload_length = static_cast<std::uint32_t>(kEnvelopeOverhead + payload.size())});
    envelope += header;
    envelope += channel.encrypt(payload, header);
    return envelope;
}

std::optional<Frame> open_secure_envelope(security::SecureChannel& channel,
                                          std::string_view payload) {
    // Success also proves that the payload is long enough for the two cuts below.
    const std::optional<FrameHeader> header = decode_frame_header(payload);
    if (!header || !is_application_frame(header->type)) {
        return std::nullopt;
    }
    // The header must be the very bytes given to encrypt, so it is cut from the payload and not
    // encoded anew.
    std::optional<std::string> plaintext =
        channel.decrypt(payload.substr(kFrameHeaderSize), payload.substr(0, kFrameHeaderSize));
    if (!plaintext) {
        return std::nullopt;
    }
    return Frame{*header, std::move(*plaintext)};
}

}  // namespace tindral::plugin::parley
