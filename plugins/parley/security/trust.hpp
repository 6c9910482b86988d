// What a user can decide about another device. The numbers are stored in the trust database.
#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>

namespace tindral::security {

enum class IdentityKind : std::int32_t {
    LegacyKey = 0,  ///< a fingerprint that the peer announced without proof
    DeviceKey = 1,  ///< the full fingerprint of a key that the peer proved to hold
};

enum class TrustState : std::int32_t { Unknown = 0, Trusted = 1, Blocked = 2, Revoked = 3 };

constexpr bool is_refused(TrustState state) {
    return state == TrustState::Blocked || state == TrustState::Revoked;
}

enum class PermissionMask : std::uint32_t {
    None = 0,
    Chat = 1,
    FileTransfer = 2,
    TerminalView = 4,
    TerminalControl = 8,
    /// What trust grants until the user says otherwise.
    Default = Chat | FileTransfer,
};

constexpr bool overlaps(PermissionMask a, PermissionMask b) {
    return (static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)) != 0;
}

constexpr PermissionMask toggled(PermissionMask mask, PermissionMask bits) {
    return PermissionMask{static_cast<std::uint32_t>(mask) ^ static_cast<std::uint32_t>(bits)};
}

struct TrustedOnceKey {
    IdentityKind kind{};
    std::string key;

    auto operator<=>(const TrustedOnceKey&) const = default;
};

/// The peers that are trusted until the plugin is unloaded. Never stored.
using TrustedOnceSet = std::set<TrustedOnceKey>;

}  // namespace tindral::security
