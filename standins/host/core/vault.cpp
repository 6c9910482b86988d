/*
 * Keeps secrets in a map under one lock and wipes the map's copy of each before its memory is
 * given back.
 */
#include "host/core/vault.hpp"

#include <cstring>

namespace tindral::host {

void wipe(std::string& secret) {
    ::explicit_bzero(secret.data(), secret.size());
}

MemoryVault::~MemoryVault() {
    for (auto& [name, secret] : secrets_) {
        wipe(secret);
    }
}

VaultResult MemoryVault::load(const SecretName& name, std::string& value) {
    const std::lock_guard lock(mutex_);
    const auto found = secrets_.find(name);
    if (found == secrets_.end()) {
        return {TINDRAL_VAULT_ABSENT};
    }
    value = found->second;
    return {};
}

VaultResult MemoryVault::store(const SecretName& name, const char* value) {
    const std::lock_guard lock(mutex_);
    std::string& secret = secrets_[name];
    // Assigning a longer text may free the old buffer, so it is cleared first.
    wipe(secret);
    secret = value;
    return {};
}

VaultResult MemoryVault::erase(const SecretName& name) {
    const std::lock_guard lock(mutex_);
    // Extracting keeps the string alive outside the map until it has been wiped.
    auto removed = secrets_.extract(name);
    if (!removed) {
        return {TINDRAL_VAULT_ABSENT};
    }
    wipe(removed.mapped());
    return {};
}

}  // namespace tindral::host
