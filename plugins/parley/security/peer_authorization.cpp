/*
 * Answers questions about a peer's rights from a single lookup, which consults the set of peers
 * trusted once and then the stored record.
 */
#include "parley/security/peer_authorization.hpp"

namespace tindral::security {

bool PeerAuthorizer::is_permitted(IdentityKind kind, const std::string& key,
                                  PermissionMask mask) const {
    // An untrusted peer is treated as holding None.
    return overlaps(rights_of(kind, key).value_or(PermissionMask::None), mask);
}

bool PeerAuthorizer::is_authorised(IdentityKind kind, const std::string& key) const {
    return rights_of(kind, key).has_value();
}

std::optional<PermissionMask> PeerAuthorizer::rights_of(IdentityKind kind,
                                                        const std::string& key) const {
    if (store_ == nullptr || !store_->is_open()) {
        return std::nullopt;
    }
    // This set is consulted before the record, so its members get the Default rights without a
    // lookup in the store.
    if (trusted_once_ != nullptr && trusted_once_->contains({kind, key})) {
        return PermissionMask::Default;
    }
    const std::optional<PeerTrustRecord> record = store_->lookup(kind, key);
    // A record alone is not enough: its permissions count only in the Trusted state.
    if (!record || record->trust_state != TrustState::Trusted) {
        return std::nullopt;
    }
    return record->permissions;
}

}  // namespace tindral::security
