/*
 * Checks where the host keeps a plugin's secrets when the keyring works, is locked, stops
 * answering or is absent. Most steps go through keep, which starts a fresh host each time, so
 * whatever one run finds must have been stored outside the process by an earlier one. The "vault:"
 * line in the log tells what was found before the run changed it: 1 with the secret, 0 for none,
 * -1 with an error.
 */
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "base/files.hpp"
#include "support/host_process.hpp"
#include "support/private_keyring.hpp"

namespace tindral {
namespace {

using test::HostProcess;
using testing::HasSubstr;
using testing::Not;

// The accented letter takes two bytes in UTF-8, so the text must pass through clipboard, keyring
// and log without harm to them.
constexpr const char* kSecret = "hunter2-é";

/// One run of the host that stores `secret`, or deletes the stored one. Returns its log.
std::string keep(const std::string& secret, const std::vector<std::string>& environment) {
    // The secret travels by the clipboard, which must be filled before the action uses it. An
    // empty one makes the action delete.
    HostProcess host({{"sampler"}, environment});
    EXPECT_TRUE(host.run({"clipboard", secret}));
    EXPECT_TRUE(host.run({"action", "sampler.keep"}));
    return dump_json(host.dump()["log"]);
}

void expect_secret_nowhere_in(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Pipes and sockets are left out, as reading a pipe could block.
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

    // This run finds the secret and deletes it, so the next one must find none.
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: 1 <hunter2-é>"));
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: 0 <>"));
}

TEST(HostKeyring, ALockedSecretIsAnErrorAndNotAbsent) {
    const test::PrivateKeyring keyring;
    keep(kSecret, {keyring.variable()});
    ASSERT_TRUE(keyring.lock());
    // The code must differ from the 0 of an absent secret. The text after the bracket is left
    // open.
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: -1 <"));
}

TEST(HostKeyring, AKeyringThatStopsAnsweringStallsNoWindowAndIsSaidToBeAway) {
    const test::PrivateKeyring keyring;
    keep(kSecret, {keyring.variable()});
    {
        HostProcess host({{"sampler"}, {keyring.variable()}});
        // The reply shows that the host is up, so the keyring falls silent after the start and not
        // during it.
        ASSERT_TRUE(host.run({"wait", 0}));
        keyring.pause();
        ASSERT_TRUE(host.run({"action", "sampler.keep"}));
        EXPECT_TRUE(host.wait_for("vault: -1 <The keyring does not answer>"));
        // Calls after one that went unanswered fail at once instead of waiting in turn.
        ASSERT_TRUE(host.run({"action", "sampler.keep"}));
        // An answer here means that the frames go on.
        EXPECT_TRUE(host.run({"wait", 0}));
    }
    {
        // This host starts while the keyring is still paused, and must say so by itself.
        HostProcess host({{"sampler"}, {keyring.variable()}});
        EXPECT_TRUE(host.wait_for("No keyring is available (The keyring does not answer)"));
    }
    keyring.resume();
    // The calls that went unanswered have not removed the secret.
    EXPECT_THAT(keep("", {keyring.variable()}), HasSubstr("vault: 1 <hunter2-é>"));
}

TEST(HostKeyring, ABusThatNeverAnswersLeavesTheSecretsInMemory) {
    const test::TempDir dir;
    // The socket listens but nothing accepts. The kernel completes the connection from its queue,
    // so the host connects and then waits for a greeting that does not come.
    const UniqueFd bus(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{.sun_family = AF_UNIX};
    const std::string path = dir / "bus";
    // The structure starts zeroed and its last byte is spared, so the path stays terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(bus.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(bus.get(), 4), 0);

    const std::string log = keep(kSecret, {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + path});
    EXPECT_THAT(log, HasSubstr("will not outlive this run"));
    EXPECT_THAT(log, HasSubstr("vault: 0 <>"));
}

TEST(HostKeyring, WithoutOneSecretsStayInMemoryAndTheUserIsWarned) {
    EXPECT_THAT(keep(kSecret, {}), HasSubstr("will not outlive this run"));
    // The fallback must not write the secret to the configuration folder either.
    expect_secret_nowhere_in(user_config_dir().value());
    EXPECT_THAT(keep("", {}), HasSubstr("vault: 0 <>"));
}

}  // namespace
}  // namespace tindral
