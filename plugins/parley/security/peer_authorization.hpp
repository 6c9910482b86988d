#pragma once

#include <optional>
#include <string>

#include "parley/security/peer_trust_store.hpp"

namespace tindral::security {

/// Decides what a peer may do. Every answer reads the store afresh, and without an open store
/// every answer is no.
class PeerAuthorizer {
public:
    void set_trust_store(const PeerTrustStore* store) { store_ = store; }
    void set_trusted_once_set(const TrustedOnceSet* set) { trusted_once_ = set; }

    /// Whether the peer is trusted and holds at least one of these rights.
    bool is_permitted(IdentityKind kind, const std::string& key, PermissionMask mask) const;

    /// Whether the peer is trusted at all.
    bool is_authorised(IdentityKind kind, const std::string& key) const;

private:
    /// Nothing for a peer that is not trusted.
    std::optional<PermissionMask> rights_of(IdentityKind kind, const std::string& key) const;

    const PeerTrustStore* store_ = nullptr;
    const TrustedOnceSet* trusted_once_ = nullptr;
};

}  // namespace tindral::security
