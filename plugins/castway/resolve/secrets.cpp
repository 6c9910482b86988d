#include "castway/resolve/secrets.hpp"

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway::secrets {

namespace {

/// Why this thread's last store was refused before the vault saw it; empty when it was not.
thread_local std::string t_refusal;

}  // namespace

int store(const sdk::Host& host, Credential credential, const std::string& value) {
    // The vault takes a C string, and would keep the secret cut short at its first NUL.
    t_refusal = value.find('\0') != std::string::npos
                    ? "it holds a NUL byte, which the vault cannot keep"
                    : "";
    return t_refusal.empty() ? host.vault_store(kVaultNamespace, vault_key(credential), value)
                             : TINDRAL_VAULT_ERROR;
}

int has(const sdk::Host& host, Credential credential) {
    return host.vault_has(kVaultNamespace, vault_key(credential));
}

int remove(const sdk::Host& host, Credential credential) {
    return host.vault_delete(kVaultNamespace, vault_key(credential));
}

LoadedSecret load(const sdk::Host& host, Credential credential) {
    return load(host, kVaultNamespace, vault_key(credential));
}

LoadedSecret load(const sdk::Host& host, const char* vault_namespace, const char* key) {
    char* value = nullptr;
    LoadedSecret secret{.status = host.vault_load(vault_namespace, key, &value)};
    if (secret.status == TINDRAL_VAULT_OK && value != nullptr) {
        secret.value = value;
        host.vault_free(value);
    }
    return secret;
}

std::string last_error(const sdk::Host& host) {
    return t_refusal.empty() ? sdk::or_empty(host.vault_last_error()) : t_refusal;
}

std::string remove_json_keys(const char* json, std::span<const char* const> keys) {
    const char* text = sdk::or_empty(json);
    auto document = parse_json(text);
    if (!document || !document->is_object()) {
        return text;
    }
    for (const char* key : keys) {
        document->erase(key);
    }
    return dump_json(*document);
}

}  // namespace tindral::plugin::castway::secrets
