#include "castway/workers/process_runner.hpp"

#include <poll.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "base/child_process.hpp"

namespace tindral::plugin::castway {
namespace {

using Clock = std::chrono::steady_clock;

/// How late a cancellation or the time limit may be noticed.
constexpr std::chrono::milliseconds kWaitStep{50};
constexpr std::chrono::seconds kGraceAfterSigterm{1};
constexpr int kCannotRun = 127;

void set_exit_code(ProcessResult& result, int code) {
    result.exit_code = code;
    result.ok = code == 0;
    if (!result.ok) {
        result.error = "Process exited with code " + std::to_string(code);
    }
}

void set_exit_status(ProcessResult& result, const ExitStatus& status) {
    result.signalled = status.signal != 0;
    if (result.signalled) {
        result.error = "Process terminated abnormally";
    } else {
        // A host that ignores SIGCHLD leaves us no status. The output then has to tell.
        set_exit_code(result, status.code < 0 ? 0 : status.code);
    }
}

ProcessResult failure_to_start(std::error_code error) {
    ProcessResult result;
    switch (error.value()) {
        case EMFILE:
        case ENFILE: result.error = "pipe(stdout) failed"; break;
        case EAGAIN:
        case ENOMEM: result.error = "fork() failed"; break;
        default: set_exit_code(result, kCannotRun);
    }
    return result;
}

/// Closes the pipe when it has ended.
void read_once(UniqueFd& pipe, std::string& text) {
    std::array<char, 64 * 1024> buffer;
    const auto count = TEMP_FAILURE_RETRY(::read(pipe.get(), buffer.data(), buffer.size()));
    if (count > 0) {
        text.append(buffer.data(), count);
    } else {
        pipe.reset();
    }
}

/// Waits on both pipes at once, so that a child that fills one never blocks while we read the
/// other.
void collect_output(ChildProcess& child, ProcessResult& result) {
    std::array<pollfd, 2> pipes{{{.fd = child.output().get(), .events = POLLIN},
                                 {.fd = child.errors().get(), .events = POLLIN}}};
    ::poll(pipes.data(), pipes.size(), kWaitStep.count());
    if (pipes[0].revents != 0) {
        read_once(child.output(), result.stdout_text);
    }
    if (pipes[1].revents != 0) {
        read_once(child.errors(), result.stderr_text);
    }
}

void stop(ChildProcess& child) {
    child.output().reset();
    child.errors().reset();
    child.signal(SIGTERM);
    child.wait_for(kGraceAfterSigterm);
    child.signal(SIGKILL);
    child.wait();
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    if (argv.empty()) {
        return {.error = "Empty argv"};
    }
    using Stream = ChildProcess::Stream;
    auto child =
        ChildProcess::start({.argv = argv,
                             .working_dir = options.working_dir,
                             .output = Stream::Pipe,
                             .errors = options.merge_output ? Stream::Output : Stream::Pipe});
    if (!child) {
        return failure_to_start(child.error());
    }

    const auto deadline =
        options.timeout.count() > 0 ? Clock::now() + options.timeout : Clock::time_point::max();
    ProcessResult result;
    while (!is_cancelled(options.cancel) && Clock::now() < deadline) {
        if (child->output() || child->errors()) {
            collect_output(*child, result);
        } else if (const auto status = child->wait_for(kWaitStep)) {
            set_exit_status(result, *status);
            return result;
        }
    }
    result.timed_out = !is_cancelled(options.cancel);
    result.error = result.timed_out ? "Process timed out after " +
                                          std::to_string(options.timeout.count()) + " ms"
                                    : "Process cancelled";
    stop(*child);
    return result;
}

}  // namespace tindral::plugin::castway
