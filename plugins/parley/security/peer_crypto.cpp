/*
 * Wraps libsodium for seeds, Ed25519 signatures and hex text, and derives a device's names from
 * its public key. A seed yields the key pair; the public key is hashed into a fingerprint, and the
 * fingerprint's first bytes become both the short fingerprint and the node id. Because those two
 * share the same bytes, the short form can be rebuilt from a node id alone. Random bytes come from
 * the operating system, and a failure there is reported to the caller.
 */
#include "parley/security/peer_crypto.hpp"

#include <fcntl.h>
#include <sodium.h>

#include <algorithm>

#include "base/files.hpp"
#include "parley/security/big_endian.hpp"

namespace tindral::security {
namespace {

// Eight bytes fill a 64-bit node id and print as 16 digits with 7 colons, the 23 characters of
// kShortFingerprintLength.
constexpr std::size_t kNodeIdBytes = 8;

// Picks the fastest implementations for this processor, once, when the library is loaded.
[[maybe_unused]] const int kSodiumStatus = sodium_init();

std::string hex_with_colons(ByteView bytes) {
    std::string text;
    for (const std::uint8_t& byte : bytes) {
        text += text.empty() ? "" : ":";
        text += hex_encode({&byte, 1});
    }
    return text;
}

}  // namespace

void secure_wipe(void* bytes, std::size_t count) {
    sodium_memzero(bytes, count);
}

// Not libsodium's generator, which ends the process when it cannot deliver.
bool secure_random(std::span<std::uint8_t> buffer) {
    const UniqueFd source = open_file("/dev/urandom", O_RDONLY);
    while (source && !buffer.empty()) {
        const ssize_t count = ::read(source.get(), buffer.data(), buffer.size());
        // A read may deliver fewer bytes than asked, and the loop then continues with the rest. An
        // error or an end of file gives up at once, leaving the buffer partly filled.
        if (count <= 0) {
            return false;
        }
        buffer = buffer.subspan(static_cast<std::size_t>(count));
    }
    return static_cast<bool>(source);
}

std::optional<Seed> generate_seed() {
    Seed seed;
    return secure_random(seed.bytes()) ? std::optional(std::move(seed)) : std::nullopt;
}

Ed25519KeyPair keypair_from_seed(const Seed& seed) {
    Ed25519KeyPair keys;
    // In libsodium's layout the 64-byte secret key is the seed followed by the public key, so
    // signing needs no separate public key.
    crypto_sign_ed25519_seed_keypair(keys.public_key.data(), keys.secret_key.data(), seed.data());
    return keys;
}

Signature ed25519_sign(const SigningKey& key, ByteView message) {
    Signature signature{};
    crypto_sign_ed25519_detached(signature.data(), nullptr, message.data(), message.size(),
                                 key.data());
    return signature;
}

bool ed25519_verify(const Signature& signature, const PublicKey& key, ByteView message) {
    return crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(),
                                               key.data()) == 0;
}

std::string hex_encode(ByteView bytes) {
    std::string text(2 * bytes.size(), '\0');
    // The function also writes a terminator and wants room for it; the extra byte is the one
    // std::string keeps past its end.
    sodium_bin2hex(text.data(), text.size() + 1, bytes.data(), bytes.size());
    return text;
}

Secret<65> hex_encode(const Seed& seed) {
    Secret<65> text;
    // The 32 bytes become 64 digits, and the 65th place takes the terminator.
    sodium_bin2hex(reinterpret_cast<char*>(text.data()), text.bytes().size(), seed.data(),
                   seed.bytes().size());
    return text;
}

bool hex_decode(std::string_view text, std::span<std::uint8_t> bytes) {
    // The length is checked first because the decoder alone would accept a shorter text and leave
    // the remaining bytes unset. With no end pointer given, it fails at the first character that
    // is not a hex digit.
    return text.size() == 2 * bytes.size() &&
           (bytes.empty() || sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(),
                                            nullptr, nullptr, nullptr) == 0);
}

Fingerprint fingerprint_from_public_key(const PublicKey& key) {
    Secret<crypto_hash_sha512_BYTES> digest;
    crypto_hash_sha512(digest.data(), key.data(), key.size());
    Fingerprint fingerprint{};
    // Keeps 32 of the digest's 64 bytes.
    std::copy_n(digest.data(), fingerprint.size(), fingerprint.begin());
    return fingerprint;
}

std::string fingerprint_short(const Fingerprint& fingerprint) {
    return hex_with_colons(std::span(fingerprint).first(kNodeIdBytes));
}

std::string fingerprint_full(const Fingerprint& fingerprint) {
    return hex_with_colons(fingerprint);
}

std::uint64_t derive_node_id(const PublicKey& key) {
    const auto id = load_big_endian<std::uint64_t>(fingerprint_from_public_key(key).data());
    // Zero is NodeId::None, so it cannot name a device.
    return id != 0 ? id : 1;
}

std::string fingerprint_of_node(std::uint64_t node_id) {
    Bytes<kNodeIdBytes> bytes{};
    // Reverses the load in derive_node_id: 0x0a1b2c3d4e5f6071 becomes "0a:1b:2c:3d:4e:5f:60:71".
    store_big_endian(node_id, bytes.data());
    return hex_with_colons(bytes);
}

DeviceIdentity make_device_identity(const Ed25519KeyPair& keys) {
    return {keys.public_key, fingerprint_from_public_key(keys.public_key),
            derive_node_id(keys.public_key)};
}

}  // namespace tindral::security
