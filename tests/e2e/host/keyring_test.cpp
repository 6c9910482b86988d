#include <gmock/gmock.h>

#include "base/files.hpp"
#include "support/host_process.hpp"
#include "support/private_keyring.hpp"

namespace tindral {
namespace {

using test::HostProcess;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kSecret = "hunter2-é";

/// One run of the host that stores `secret`, or deletes the stored one. Returns its log.
std::string keep(const std::string& secret, const std::vector<std::string>& environment) {
    HostProcess host({{"sampler"}, environment});
    EXPECT_TRUE(host.run({"clipboard", secret}));
    EXPECT_TRUE(host.run({"action", "sampler.keep"}));
    return dump_json(host.dump()["log"]);
}

void expect_secret_nowhere_in(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            EXPECT_THAT(read_file(entry).value_or(""), Not(HasSubstr(kSecret))) << entry;
        }
    }
}

TEST(HostKeyring, SecretsOutliveTheRunUntilTheyAreDeleted) {
    const test::PrivateKeyring keyring;
    const std::string first = keep(kSecret, {keyring.variable()});
    EXPECT_THAT(first, HasSubstr("vault: 0 <>"));
    EXPECT_THAT(first, Not(HasSubstr("No keyring")));
    expect_secret_nowhere_in(keyring.folder());

    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: 1 <hunter2-é>"));
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: 0 <>"));
}

TEST(HostKeyring, ALockedSecretIsAnErrorAndNotAbsent) {
    const test::PrivateKeyring keyring;
    keep(kSecret, {keyring.variable()});
    ASSERT_TRUE(keyring.lock());
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: -1 <"));
}

TEST(HostKeyring, WithoutOneSecretsStayInMemoryAndTheUserIsWarned) {
    EXPECT_THAT(keep(kSecret, {}), HasSubstr("will not outlive this run"));
    expect_secret_nowhere_in(user_config_dir().value());
    EXPECT_THAT(keep("", {}), HasSubstr("vault: 0 <>"));
}

}  // namespace
}  // namespace tindral
