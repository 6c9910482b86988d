/*
 * Sets up the device's signing identity from a seed kept in the host's vault, and signs handshake
 * transcripts with it. Initialisation asks the vault whether the seed exists, then either loads it
 * or generates and stores one; both paths end by deriving the public identity, which is what marks
 * the object as available. Every failure on the way leaves that identity unset and records a
 * problem for the user. Signing needs a successful initialisation first, and then reads the seed
 * from the vault again to rebuild the key pair.
 */
#include "parley/security/chat_identity.hpp"

#include "render/expected.hpp"

namespace tindral::plugin::parley {
namespace {

using security::Seed;

constexpr const char* kVaultNamespace = "peer-security";
constexpr const char* kSeedKey = "device_seed";

enum class SeedFault { Unreadable, Malformed };

bool has_vault(const sdk::Host& host) {
    using Api = TindralHostApi;
    return host.has(&Api::vault_has, &Api::vault_load, &Api::vault_store, &Api::vault_free);
}

Expected<Seed, SeedFault> read_seed(const sdk::Host& host) {
    char* text = nullptr;
    // The test for the vault's functions must come first, since the load is called through that
    // same host table.
    if (!has_vault(host) || host.vault_load(kVaultNamespace, kSeedKey, &text) != TINDRAL_VAULT_OK ||
        text == nullptr) {
        return unexpected(SeedFault::Unreadable);
    }
    Seed seed;
    // A seed of 32 bytes needs exactly 64 hex digits; any other length or character counts as
    // malformed.
    const bool well_formed = security::hex_decode(text, seed.bytes());
    // The host allocated the text, so it goes back to the host before either return.
    host.vault_free(text);
    if (!well_formed) {
        return unexpected(SeedFault::Malformed);
    }
    return seed;
}

std::string vault_error(const sdk::Host& host) {
    // This function is optional and not part of what has_vault requires, hence its own check.
    const char* error =
        host.has(&TindralHostApi::vault_last_error) ? host.vault_last_error() : nullptr;
    return error != nullptr && *error != '\0' ? std::string(error) : "unknown error";
}

}  // namespace

ChatIdentity::Status ChatIdentity::disabled(const sdk::Host& host, std::string problem,
                                            const std::string& reason, const char* remark) {
    host.log_warn("ChatIdentity: " + reason + ", secure identity disabled" + remark);
    problem_ = std::move(problem);
    return Status::Unavailable;
}

ChatIdentity::Status ChatIdentity::init(const sdk::Host& host) {
    // A repeated call starts clean, so a failure now cannot leave the identity or problem of an
    // earlier call in place.
    device_.reset();
    problem_.clear();
    if (!has_vault(host)) {
        return disabled(host, "there is no keyring", "secret store unavailable");
    }
    lasts_ = host.vault_is_persistent() != 0;
    // Only a definite "absent" leads to a new seed. Any other error may hide an existing one, and
    // storing under the same key would then replace it.
    switch (host.vault_has(kVaultNamespace, kSeedKey)) {
        case TINDRAL_VAULT_OK: return load_from_vault(host);
        case TINDRAL_VAULT_ABSENT: return generate_and_store(host);
        default:
            return disabled(host, "the keyring cannot be read (" + vault_error(host) + ")",
                            "vault error checking for seed");
    }
}

ChatIdentity::Status ChatIdentity::load_from_vault(const sdk::Host& host) {
    const auto seed = read_seed(host);
    if (!seed) {
        // The two faults get different wording: a malformed seed was read without trouble, so the
        // vault's last error would say nothing about it.
        const bool malformed = seed.error() == SeedFault::Malformed;
        if (malformed) {
            host.log_warn("ChatIdentity: stored seed has invalid hex format");
        }
        return disabled(host,
                        malformed ? "the device key in the keyring is malformed"
                                  : "the device key cannot be read from the keyring (" +
                                        vault_error(host) + ")",
                        "stored seed is invalid", " (will not regenerate)");
    }
    adopt(*seed);
    host.log_info("ChatIdentity: loaded existing device identity");
    return Status::Loaded;
}

ChatIdentity::Status ChatIdentity::generate_and_store(const sdk::Host& host) {
    const auto failed = [&](const char* cause) {
        host.log_warn(cause);
        return disabled(host, "a device key cannot be made and stored (" + vault_error(host) + ")",
                        "failed to generate/store seed");
    };
    const std::optional<Seed> seed = security::generate_seed();
    if (!seed) {
        return failed("ChatIdentity: OS RNG failed, cannot generate seed");
    }
    const auto text = security::hex_encode(*seed);
    // Storing comes before adopting, so a key that the vault refused is never presented to peers.
    // The hex text carries its own terminator, which lets it pass as a C string.
    if (host.vault_store(kVaultNamespace, kSeedKey, reinterpret_cast<const char*>(text.data())) !=
        TINDRAL_VAULT_OK) {
        return failed("ChatIdentity: failed to store seed in vault");
    }
    adopt(*seed);
    host.log_info("ChatIdentity: generated new device identity");
    return Status::Generated;
}

void ChatIdentity::adopt(const Seed& seed) {
    device_ = security::make_device_identity(security::keypair_from_seed(seed));
}

std::string ChatIdentity::short_fingerprint() const {
    return device_ ? security::fingerprint_short(device_->fingerprint) : "";
}

std::optional<security::Signature> ChatIdentity::sign_auth(
    const sdk::Host& host, security::AuthRole role, const security::Transcript& transcript) const {
    // Without an adopted identity there is no signature, even if the vault could be read by now.
    if (!available()) {
        return std::nullopt;
    }
    const auto seed = read_seed(host);
    if (!seed) {
        return std::nullopt;
    }
    const security::Ed25519KeyPair keys = security::keypair_from_seed(*seed);
    // Each role has its own signing function, so the caller must pass the role this device plays
    // in the handshake.
    return role == security::AuthRole::Responder
               ? security::sign_auth_responder(keys.secret_key, transcript)
               : security::sign_auth_initiator(keys.secret_key, transcript);
}

}  // namespace tindral::plugin::parley
