/*
 * Starts real programs and checks what they inherit, how their end is reported and that none is
 * left behind. The tests look at the whole process for remaining children, so each must clean up
 * its own.
 */
#include "base/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "base/files.hpp"
#include "support/environment.hpp"

namespace tindral {
namespace {

// Succeeds for a running child as well as a zombie, and fails once there is none. WNOHANG keeps it
// from blocking, and WNOWAIT leaves a zombie for its owner to reap.
bool has_children() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(ChildProcess, GetsItsFolderAndVariablesButNoneOfOurDescriptors) {
    // Opened without O_CLOEXEC, so it would show up in the child's list if nothing closed it.
    const UniqueFd inheritable(::open("/dev/null", O_RDONLY));
    auto child = ChildProcess::start({
        .argv = {"sh", "-c", "pwd; echo $HOME; cat; ls /proc/$$/fd; exit 3"},
        .working_dir = "/usr",
        .environment = {"HOME=/elsewhere"},
        .output = ChildProcess::Stream::Pipe,
    });
    ASSERT_TRUE(child);
    // The cat adds nothing, so standard input is at its end from the start. $$ is the shell's own
    // number, so the list shows the shell's descriptors and not those of ls.
    EXPECT_EQ(read_all(child->output()), "/usr\n/elsewhere\n0\n1\n2\n");
    EXPECT_EQ(child->wait().code, 3);
}

TEST(ChildProcess, ReportsAMissingProgramAndAFatalSignal) {
    EXPECT_EQ(ChildProcess::start({.argv = {"no-such-program"}}).error(),
              std::errc::no_such_file_or_directory);

    auto child = ChildProcess::start({.argv = {"sleep", "100"}});
    EXPECT_FALSE(child->poll());
    child->signal(SIGTERM);
    EXPECT_EQ(child->wait().signal, SIGTERM);
}

TEST(ChildProcess, DoesNotOutliveItsOwner) {
    // The temporary result dies at the end of this statement, so the child must be killed and
    // reaped by then.
    ASSERT_TRUE(ChildProcess::start({.argv = {"sleep", "1000"}}));
    EXPECT_FALSE(has_children());
}

TEST(DesktopOpener, PassesTheTargetAsOneOperandAndLeavesNoZombie) {
    const test::TempDir dir;
    test::write_script(dir / "xdg-open", R"(printf %s "$#:$1" > "${0%/*}/opened")");
    // The script is now the only xdg-open to be found. It writes the number of operands and the
    // first one to a file beside itself.
    const test::ScopedEnv path("PATH", dir.path());

    DesktopOpener opener;
    ASSERT_TRUE(opener.open("--help; $(x)"));
    // Once the child is reaped the script has ended, so its file is complete.
    EXPECT_TRUE(test::wait_until([&] {
        opener.reap();
        return !has_children();
    }));
    EXPECT_EQ(read_file(dir / "opened"), "1:./--help; $(x)");
}

}  // namespace
}  // namespace tindral
