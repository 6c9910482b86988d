/*
 * Tests running child processes, mostly small shell scripts, and the result that describes how
 * each one ended. Exit codes, both output streams, the time limit and cancelling are covered, with
 * scripts that would make a careless runner hang.
 */
#include "castway/workers/process_runner.hpp"

#include <gmock/gmock.h>

#include <csignal>
#include <future>

#include "base/files.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

ProcessResult run_shell(const std::string& script, const ProcessOptions& options = {}) {
    return run_process({"sh", "-c", script}, options);
}

TEST(ProcessRunner, ReportsHowTheChildEnded) {
    // The runs happen while the table is filled. `cat` ends only because its input is at its end,
    // and a program or folder that does not exist yields 127.
    const struct {
        ProcessResult result;
        int exit_code;
        const char* error;
    } cases[] = {
        {run_shell("cat"), 0, ""},
        {run_shell("exit 3"), 3, "Process exited with code 3"},
        {run_shell("kill -9 $$"), -1, "Process terminated abnormally"},
        {run_process({"/no/such/program"}), 127, "Process exited with code 127"},
        {run_shell("true", {.working_dir = "/no/such/dir"}), 127, "Process exited with code 127"},
        {run_process({}), -1, "Empty argv"},
    };
    for (const auto& [result, exit_code, error] : cases) {
        EXPECT_EQ(result.error, error);
        EXPECT_EQ(result.exit_code, exit_code) << error;
        EXPECT_EQ(result.ok, exit_code == 0) << error;
    }
}

TEST(ProcessRunner, CollectsMoreThanAPipeHoldsFromBothStreams) {
    // Both amounts exceed a pipe's usual buffer, so a runner that read one stream to its end first
    // would block together with the child.
    const auto result = run_shell("head -c 300000 /dev/zero >&2; head -c 200000 /dev/zero");
    EXPECT_EQ(result.stderr_text.size(), 300000U);
    EXPECT_EQ(result.stdout_text.size(), 200000U);

    EXPECT_EQ(run_shell("echo a; echo b >&2; echo c", {.merge_output = true}).stdout_text,
              "a\nb\nc\n");
}

TEST(ProcessRunner, TheTimeLimitHoldsForAChildThatClosedItsOutput) {
    // Closing both streams gives the reader its end of file at once, while the child lives on.
    const auto result = run_shell("exec >&- 2>&-; sleep 600", {.timeout = 100ms});
    EXPECT_TRUE(result.timed_out);
    EXPECT_EQ(result.error, "Process timed out after 100 ms");
}

TEST(ProcessRunner, CancellingKillsAChildThatIgnoresSigterm) {
    const test::TempDir dir;
    CancelFlag cancel = false;
    auto running = std::async(std::launch::async, [&] {
        // The rename makes `pid` appear complete, so the test cannot read it half written.
        return run_shell("trap '' TERM; echo $$ > new; mv new pid; sleep 600",
                         {.working_dir = dir.path(), .cancel = &cancel});
    });
    EXPECT_TRUE(test::wait_until([&] { return exists(dir / "pid"); }));
    cancel = true;

    const auto result = running.get();
    EXPECT_EQ(result.error, "Process cancelled");
    EXPECT_FALSE(result.timed_out);
    // Signal 0 only asks whether the process exists, and an unreaped one still does.
    EXPECT_NE(::kill(std::stoi(*read_file(dir / "pid")), 0), 0) << "it must have been reaped";
}

}  // namespace
}  // namespace tindral::plugin::castway
