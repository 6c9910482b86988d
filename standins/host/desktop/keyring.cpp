#include "host/desktop/keyring.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/c_ptr.hpp"

namespace tindral::host {
namespace {

using namespace std::chrono_literals;

/// How long the start waits for the keyring to open a session; a working one takes milliseconds.
constexpr std::chrono::milliseconds kOpenWithin = 3s;
/// How long a caller waits for one answer, the frame thread included: a stall that a user notices
/// once, not a frozen window.
constexpr std::chrono::milliseconds kAnswerWithin = 250ms;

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

bool is_listed(const SecretName& name) {
    return CPtr<GList, free_items>(secret_password_searchv_sync(
               &kSchema, attributes_of(name).get(), SECRET_SEARCH_NONE, nullptr, nullptr)) !=
           nullptr;
}

VaultResult load_secret(const SecretName& name, std::string& value) {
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

VaultResult store_secret(const SecretName& name, const std::string& value) {
    GError* error = nullptr;
    const std::string label = "Tindral: " + name.ns + "/" + name.key;
    const bool stored =
        secret_password_storev_sync(&kSchema, attributes_of(name).get(), SECRET_COLLECTION_DEFAULT,
                                    label.c_str(), value.c_str(), nullptr, &error) == TRUE;
    if (!stored && error == nullptr) {
        return {TINDRAL_VAULT_ERROR, "The keyring refused the secret"};
    }
    return outcome(stored, error);
}

VaultResult erase_secret(const SecretName& name) {
    GError* error = nullptr;
    const bool erased =
        secret_password_clearv_sync(&kSchema, attributes_of(name).get(), nullptr, &error) == TRUE;
    return outcome(erased, error);
}

VaultResult open_session() {
    GError* error = nullptr;
    const CPtr<SecretService, g_object_unref> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    return outcome(service != nullptr, error);
}

/// One thread that makes every call to the keyring, in turn. A caller waits for its answer only
/// so long; while a call that its caller gave up on is unanswered, new calls fail at once instead
/// of queueing behind it. The thread outlives its owner when a call never returns, and ends with
/// the process.
class KeyringThread {
public:
    using Job = std::function<VaultResult()>;

    KeyringThread() : shared_(std::make_shared<Shared>()) {
        std::thread([shared = shared_] { serve(*shared); }).detach();
    }
    KeyringThread(const KeyringThread&) = delete;
    KeyringThread& operator=(const KeyringThread&) = delete;
    ~KeyringThread() {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->changed.notify_all();
    }

    VaultResult call(Job job, std::chrono::milliseconds limit) {
        std::unique_lock lock(shared_->mutex);
        if (shared_->abandoned > 0) {
            return {TINDRAL_VAULT_ERROR, "The keyring does not answer"};
        }
        const auto request = std::make_shared<Request>(Request{std::move(job)});
        shared_->requests.push_back(request);
        shared_->changed.notify_all();
        if (!shared_->changed.wait_for(lock, limit, [&] { return request->result.has_value(); })) {
            request->abandoned = true;
            ++shared_->abandoned;
            return {TINDRAL_VAULT_ERROR, "The keyring does not answer"};
        }
        return *request->result;
    }

private:
    struct Request {
        Job job;
        std::optional<VaultResult> result{};
        bool abandoned = false;
    };

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::shared_ptr<Request>> requests;
        int abandoned = 0;
        bool stopping = false;
    };

    static void serve(Shared& shared) {
        std::unique_lock lock(shared.mutex);
        while (true) {
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.requests.empty(); });
            if (shared.stopping) {
                return;
            }
            const std::shared_ptr<Request> request = std::move(shared.requests.front());
            shared.requests.pop_front();
            lock.unlock();
            VaultResult result = request->job();
            lock.lock();
            request->result = std::move(result);
            shared.abandoned -= request->abandoned ? 1 : 0;
            shared.changed.notify_all();
        }
    }

    std::shared_ptr<Shared> shared_;
};

/// A secret that a late answer may still fill after its caller gave up; whoever lets go of it last
/// wipes it.
struct SharedSecret {
    std::string text;
    SharedSecret() = default;
    explicit SharedSecret(std::string given) : text(std::move(given)) {}
    SharedSecret(const SharedSecret&) = delete;
    SharedSecret& operator=(const SharedSecret&) = delete;
    ~SharedSecret() { wipe(text); }
};

class Keyring final : public Vault {
public:
    explicit Keyring(std::unique_ptr<KeyringThread> thread) : thread_(std::move(thread)) {}

    VaultResult load(const SecretName& name, std::string& value) override {
        const auto found = std::make_shared<SharedSecret>();
        const VaultResult result =
            thread_->call([name, found] { return load_secret(name, found->text); }, kAnswerWithin);
        // Only an answer that came leaves the buffer to this thread.
        if (result.status == TINDRAL_VAULT_OK) {
            value = found->text;
        }
        return result;
    }

    VaultResult store(const SecretName& name, const char* value) override {
        auto secret = std::make_shared<SharedSecret>(value != nullptr ? value : "");
        return thread_->call([name, secret] { return store_secret(name, secret->text); },
                             kAnswerWithin);
    }

    VaultResult erase(const SecretName& name) override {
        return thread_->call([name] { return erase_secret(name); }, kAnswerWithin);
    }

private:
    std::unique_ptr<KeyringThread> thread_;
};

}  // namespace

Expected<std::shared_ptr<Vault>, std::string> open_keyring() {
    auto thread = std::make_unique<KeyringThread>();
    if (const VaultResult opened = thread->call(open_session, kOpenWithin);
        opened.status != TINDRAL_VAULT_OK) {
        return unexpected(opened.error);
    }
    return std::shared_ptr<Vault>(std::make_shared<Keyring>(std::move(thread)));
}

}  // namespace tindral::host
