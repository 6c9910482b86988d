#pragma once

#include <optional>
#include <string>

#include "parley/security/peer_handshake.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::parley {

/// This device's long-lived identity. Its seed stays in the host's vault and is fetched for each
/// signature; the object holds only what is public.
class ChatIdentity {
public:
    enum class Status { Loaded, Generated, Unavailable };

    /// Loads the seed, or makes one when the vault has none. A seed that cannot be used is never
    /// replaced: peers know the device by it. Logs the outcome.
    Status init(const sdk::Host& host);

    bool available() const { return device_.has_value(); }
    /// Whether the vault keeps the identity beyond this run; a device whose identity is made anew
    /// on every run would get a new history every time.
    bool lasts() const { return lasts_; }
    /// While unavailable, why, in words for the user, as in "the keyring is locked".
    const std::string& problem() const { return problem_; }

    /// Only while available.
    const security::DeviceIdentity& device() const { return *device_; }

    /// Empty while unavailable.
    std::string short_fingerprint() const;

    std::optional<security::Signature> sign_auth(const sdk::Host& host, security::AuthRole role,
                                                 const security::Transcript& transcript) const;

private:
    Status load_from_vault(const sdk::Host& host);
    Status generate_and_store(const sdk::Host& host);
    void adopt(const security::Seed& seed);

    Status disabled(const sdk::Host& host, std::string problem, const std::string& reason,
                    const char* remark = "");

    std::optional<security::DeviceIdentity> device_;
    std::string problem_;
    bool lasts_ = false;
};

}  // namespace tindral::plugin::parley
