#include "host/desktop/keyring.hpp"

#include <libsecret/secret.h>

#include "base/c_ptr.hpp"

namespace tindral::host {
namespace {

const SecretSchema kSchema{
    .name = "org.tindral.Secret",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"namespace", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

using Attributes = CPtr<GHashTable, g_hash_table_unref>;

Attributes attributes_of(const SecretName& name) {
    return Attributes(secret_attributes_build(&kSchema, "namespace", name.ns.c_str(), "key",
                                              name.key.c_str(), nullptr));
}

void free_items(GList* items) {
    g_list_free_full(items, g_object_unref);
}

/// Takes the error that a libsecret call has left, if any.
VaultResult outcome(bool done, GError* raw) {
    if (const CPtr<GError, g_error_free> error{raw}) {
        return {TINDRAL_VAULT_ERROR, error->message};
    }
    return {done ? TINDRAL_VAULT_OK : TINDRAL_VAULT_ABSENT};
}

class Keyring final : public Vault {
public:
    VaultResult load(const SecretName& name, std::string& value) override {
        GError* error = nullptr;
        const CPtr<gchar, secret_password_free> secret(
            secret_password_lookupv_sync(&kSchema, attributes_of(name).get(), nullptr, &error));
        if (secret) {
            value = secret.get();
        } else if (error == nullptr && is_listed(name)) {
            // Calling it absent would have the chat plugin replace its identity.
            return {TINDRAL_VAULT_ERROR, "The keyring is locked"};
        }
        return outcome(secret != nullptr, error);
    }

    VaultResult store(const SecretName& name, const char* value) override {
        GError* error = nullptr;
        const std::string label = "Tindral: " + name.ns + "/" + name.key;
        const bool stored = secret_password_storev_sync(&kSchema, attributes_of(name).get(),
                                                        SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                        value, nullptr, &error) == TRUE;
        if (!stored && error == nullptr) {
            return {TINDRAL_VAULT_ERROR, "The keyring refused the secret"};
        }
        return outcome(stored, error);
    }

    VaultResult erase(const SecretName& name) override {
        GError* error = nullptr;
        const bool erased = secret_password_clearv_sync(&kSchema, attributes_of(name).get(),
                                                        nullptr, &error) == TRUE;
        return outcome(erased, error);
    }

private:
    static bool is_listed(const SecretName& name) {
        return CPtr<GList, free_items>(secret_password_searchv_sync(
                   &kSchema, attributes_of(name).get(), SECRET_SEARCH_NONE, nullptr, nullptr)) !=
               nullptr;
    }
};

}  // namespace

Expected<std::shared_ptr<Vault>, std::string> open_keyring() {
    GError* error = nullptr;
    const CPtr<SecretService, g_object_unref> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service) {
        return unexpected(outcome(false, error).error);
    }
    return std::shared_ptr<Vault>(std::make_shared<Keyring>());
}

}  // namespace tindral::host
