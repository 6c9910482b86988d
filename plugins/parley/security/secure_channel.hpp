#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parley/security/peer_handshake.hpp"

namespace tindral::security {

/// Seals and opens one session's messages with XChaCha20-Poly1305. The nonce counts the messages
/// of each direction, so they open only once and only in the order in which they were sealed.
class SecureChannel {
public:
    static constexpr std::size_t kTagSize = 16;

    SecureChannel() = default;
    /// The source is left without keys.
    SecureChannel(SecureChannel&& other) noexcept { *this = std::move(other); }
    SecureChannel& operator=(SecureChannel&& other) noexcept;

    void init(SessionKeys keys);
    void destroy() { *this = SecureChannel(); }
    bool ready() const { return ready_; }

    /// The tag, then the ciphertext. The channel must be ready.
    std::string encrypt(std::string_view plaintext, std::string_view associated);

    /// Nothing unless this is the peer's next message, unaltered. A failure uses up no nonce.
    std::optional<std::string> decrypt(std::string_view sealed, std::string_view associated);

private:
    SessionKeys keys_;
    std::uint64_t send_counter_ = 0;
    std::uint64_t recv_counter_ = 0;
    bool ready_ = false;
};

}  // namespace tindral::security
