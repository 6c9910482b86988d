// An envelope carries an application frame: its header in clear but authenticated, its payload
// sealed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "parley/protocol/frames.hpp"
#include "parley/security/secure_channel.hpp"

namespace tindral::plugin::parley {

/// By how much an envelope is longer than the frame inside it.
inline constexpr std::size_t kEnvelopeOverhead =
    kFrameHeaderSize + security::SecureChannel::kTagSize;

inline constexpr std::size_t kMaxSealedPayloadSize = kMaxPayloadSize - kEnvelopeOverhead;

/// Takes a whole frame and gives a whole frame.
std::string wrap_secure_envelope(security::SecureChannel& channel, std::string_view frame);

/// Takes an envelope's payload. Nothing unless it opens and holds an application frame.
std::optional<Frame> open_secure_envelope(security::SecureChannel& channel,
                                          std::string_view payload);

}  // namespace tindral::plugin::parley
