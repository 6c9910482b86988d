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
};

/// Keeps secrets for as long as it lives.
class MemoryVault final : public Vault {
public:
    ~MemoryVault() override;

    VaultResult load(const SecretName& name, std::string& value) override;
    VaultResult store(const SecretName& name, const char* value) override;
    VaultResult erase(const SecretName& name) override;

private:
    std::mutex mutex_;
    std::map<SecretName, std::string> secrets_;
};

/// Overwrites a secret in a way that the optimiser keeps.
void wipe(std::string& secret);

}  // namespace tindral::host
