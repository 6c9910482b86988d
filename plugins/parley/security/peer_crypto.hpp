// Key material, and the names that are derived from a device's public key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "parley/security/secret.hpp"

namespace tindral::security {

using ByteView = std::span<const std::uint8_t>;
using Seed = Secret<32>;
using PublicKey = Bytes<32>;
using SigningKey = Secret<64>;
using Signature = Bytes<64>;

/// The first half of a public key's SHA-512.
using Fingerprint = Bytes<32>;

inline constexpr std::size_t kShortFingerprintLength = 23;

struct Ed25519KeyPair {
    PublicKey public_key{};
    SigningKey secret_key;
};

/// The public side of a device's identity.
struct DeviceIdentity {
    PublicKey public_key{};
    Fingerprint fingerprint{};
    std::uint64_t node_id = 0;
};

/// Fills the buffer from the operating system. After a failure its content must not be used.
[[nodiscard]] bool secure_random(std::span<std::uint8_t> buffer);
std::optional<Seed> generate_seed();

Ed25519KeyPair keypair_from_seed(const Seed& seed);
Signature ed25519_sign(const SigningKey& key, ByteView message);
bool ed25519_verify(const Signature& signature, const PublicKey& key, ByteView message);

/// Lower case.
std::string hex_encode(ByteView bytes);
/// The seed's digits with a terminator, for the vault.
Secret<65> hex_encode(const Seed& seed);
/// Takes exactly two digits of either case for each byte of `bytes`.
[[nodiscard]] bool hex_decode(std::string_view text, std::span<std::uint8_t> bytes);

Fingerprint fingerprint_from_public_key(const PublicKey& key);
/// The first 8 bytes, as in "0a:1b:2c:3d:4e:5f:60:71".
std::string fingerprint_short(const Fingerprint& fingerprint);
/// All 32 bytes in the same form.
std::string fingerprint_full(const Fingerprint& fingerprint);

/// The first 8 bytes of the fingerprint as a big-endian number; 1 in place of 0.
std::uint64_t derive_node_id(const PublicKey& key);
/// The short fingerprint of the key that a node id was derived from.
std::string fingerprint_of_node(std::uint64_t node_id);

DeviceIdentity make_device_identity(const Ed25519KeyPair& keys);

}  // namespace tindral::security
