#pragma once

#include <compare>
#include <map>
#include <mutex>
#include <string>

#include "sdk/plugin.h"

namespace tindral::host {

struct SecretName {
    std::string ns;
    std::string key;

    auto operator<=>(const SecretName&) const = default;
};

struct VaultResult {
    TindralVaultStatus status = TINDRAL_VAULT_OK;
    std::string error{};  ///< set with TINDRAL_VAULT_ERROR
};

/// Where secrets are kept. Any thread may call it.
class Vault {
public:
    virtual ~Vault() = default;

    virtual VaultResult load(const SecretName& name, std::string& value) = 0;
    virtual VaultResult store(const SecretName& name, const char* value) = 0;
    virtual VaultResult erase(const SecretName& name) = 0;
    /// Whether what it keeps outlives this run of the host.
    virtual bool persistent() const { return true; }
};

/// Keeps secrets for as long as it lives. Tests give it to one host after another in place of a
/// keyring, so by default it says that it lasts; a desktop without a keyring says that it does not.
class MemoryVault final : public Vault {
public:
    explicit MemoryVault(bool persistent = true) : persistent_(persistent) {}
    ~MemoryVault() override;

    VaultResult load(const SecretName& name, std::string& value) override;
    VaultResult store(const SecretName& name, const char* value) override;
    VaultResult erase(const SecretName& name) override;
    bool persistent() const override { return persistent_; }

private:
    const bool persistent_;
    std::mutex mutex_;
    std::map<SecretName, std::string> secrets_;
};

/// Overwrites a secret in a way that the optimiser keeps.
void wipe(std::string& secret);

}  // namespace tindral::host
