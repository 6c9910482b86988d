/*
 * Encrypts and authenticates messages with a nonce taken from a counter per direction. The counter
 * is not sent along, so both ends must step through the same messages in the same order. init
 * installs fresh keys and starts both counters at zero, and a move carries the counters along with
 * the keys.
 */
#include "parley/security/secure_channel.hpp"

#include <sodium.h>

#include <utility>

#include "parley/security/big_endian.hpp"

namespace tindral::security {
namespace {

constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static_assert(SecureChannel::kTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);

// The counter fills the last 8 of the 24 bytes and the rest stay zero. Both directions may use the
// same number, as each has its own key.
Secret<kNonceSize> nonce_for(std::uint64_t counter) {
    Secret<kNonceSize> nonce;
    store_big_endian(counter, nonce.data() + kNonceSize - sizeof counter);
    return nonce;
}

const std::uint8_t* readable(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

std::uint8_t* writable(std::string& text) {
    return reinterpret_cast<std::uint8_t*>(text.data());
}

}  // namespace

SecureChannel& SecureChannel::operator=(SecureChannel&& other) noexcept {
    keys_ = std::move(other.keys_);
    // The counters must travel with the keys: starting again at zero under the same key would
    // repeat nonces.
    send_counter_ = std::exchange(other.send_counter_, 0);
    recv_counter_ = std::exchange(other.recv_counter_, 0);
    ready_ = std::exchange(other.ready_, false);
    return *this;
}

void SecureChannel::init(SessionKeys keys) {
    // This resets the counters, so the first message under the new keys is number 0 both ways.
    destroy();
    keys_ = std::move(keys);
    ready_ = true;
}

std::string SecureChannel::encrypt(std::string_view plaintext, std::string_view associated) {
    // Five bytes of text give 21: the tag at 0 to 15, the ciphertext from 16.
    std::string sealed(kTagSize + plaintext.size(), '\0');
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        writable(sealed) + kTagSize, writable(sealed), nullptr, readable(plaintext),
        plaintext.size(), readable(associated), associated.size(), nullptr,
        nonce_for(send_counter_++).data(), keys_.send_key.data());
    return sealed;
}

std::optional<std::string> SecureChannel::decrypt(std::string_view sealed,
                                                  std::string_view associated) {
    // The length check also keeps the subtraction below from wrapping around. Exactly 16 bytes is
    // a valid, empty message.
    if (!ready_ || sealed.size() < kTagSize) {
        return std::nullopt;
    }
    std::string plaintext(sealed.size() - kTagSize, '\0');
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            writable(plaintext), nullptr, readable(sealed) + kTagSize, plaintext.size(),
            readable(sealed), readable(associated), associated.size(),
            nonce_for(recv_counter_).data(), keys_.recv_key.data()) != 0) {
        return std::nullopt;
    }
    ++recv_counter_;
    return plaintext;
}

}  // namespace tindral::security
