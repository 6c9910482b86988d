/*
 * Follows a device identity from its first creation to signing, with the test host's vault as the
 * place where its seed lives. Calling init either generates a seed, loads the stored one or
 * reports the identity as unavailable. The tests look into the vault directly, or break its
 * functions, to see that init never puts a new seed over one it can't read.
 */
#include <gmock/gmock.h>

#include "parley/security/chat_identity.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::parley {
namespace {

using enum ChatIdentity::Status;
using security::AuthRole;

struct Identity : testing::Test {
    // Reads the vault behind the identity's back; a missing entry gives an empty string.
    std::string stored_seed() {
        std::string seed;
        host.services.vault->load(entry, seed);
        return seed;
    }

    const host::SecretName entry{"peer-security", "device_seed"};
    test::TestHost host;
    sdk::Host client = host.client("parley");
    ChatIdentity identity;
};

TEST_F(Identity, IsMadeOnceAndSignsFromTheVault) {
    ASSERT_EQ(identity.init(client), Generated);
    EXPECT_THAT(stored_seed(), testing::MatchesRegex("[0-9a-f]{64}"));
    EXPECT_FALSE(host.log.contains(stored_seed()));

    ChatIdentity again;
    ASSERT_EQ(again.init(client), Loaded);
    const security::Transcript transcript{1};
    const security::PublicKey key = identity.device().public_key;
    EXPECT_TRUE(security::verify_auth_responder(
        again.sign_auth(client, AuthRole::Responder, transcript).value(), key, transcript));
    EXPECT_TRUE(security::verify_auth_initiator(
        again.sign_auth(client, AuthRole::Initiator, transcript).value(), key, transcript));

    // Signing fails once the entry is gone, so the seed is fetched for each signature and not kept
    // in the object.
    host.services.vault->erase(entry);
    EXPECT_FALSE(again.sign_auth(client, AuthRole::Initiator, transcript));
}

TEST_F(Identity, NeverReplacesASeedThatItCannotUse) {
    // One digit too few, and a full seed with a stray newline: near misses that must be neither
    // repaired nor overwritten.
    for (const std::string& seed : {std::string(63, 'a'), std::string(64, 'a') + "\n"}) {
        host.services.vault->store(entry, seed.c_str());
        EXPECT_EQ(identity.init(client), Unavailable);
        EXPECT_EQ(stored_seed(), seed);
    }
    EXPECT_TRUE(host.log.contains("stored seed has invalid hex format"));
    EXPECT_TRUE(host.log.contains("secure identity disabled (will not regenerate)"));
    EXPECT_EQ(identity.short_fingerprint(), "");
}

TEST_F(Identity, IsUnavailableWhenTheVaultFails) {
    const auto expect_disabled = [&](const std::string& reason) {
        EXPECT_EQ(identity.init(client), Unavailable);
        EXPECT_TRUE(host.log.contains("ChatIdentity: " + reason + ", secure identity disabled"));
    };
    // The failures pile up in reverse order of the steps in init. Each new one strikes earlier
    // than those already in place, so its own message is the one logged.
    host.api.vault_store = [](auto...) -> int { return TINDRAL_VAULT_ERROR; };
    expect_disabled("failed to generate/store seed");
    host.api.vault_has = [](auto...) -> int { return TINDRAL_VAULT_ERROR; };
    expect_disabled("vault error checking for seed");
    host.api.vault_free = nullptr;
    expect_disabled("secret store unavailable");
}

}  // namespace
}  // namespace tindral::plugin::parley
