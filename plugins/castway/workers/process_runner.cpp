#include "castway/workers/process_runner.hpp"

#include <poll.h>

#include <algorithm>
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

/// Keeps at most `most` bytes in `text`, and says whether more came. Closes the pipe when it has
/// ended.
bool read_once(UniqueFd& pipe, std::string& text, std::size_t most) {
    std::array<char, 64 * 1024> buffer;
    const auto count = TEMP_FAILURE_RETRY(::read(pipe.get(), buffer.data(), buffer.size()));
    if (count <= 0) {
        pipe.reset();
        return false;
    }
    const std::size_t room = most - std::min(most, text.size());
    text.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
    return static_cast<std::size_t>(count) > room;
}

/// Waits on both pipes at once, so that a child that fills one never blocks while we read the
/// other.
void collect_output(ChildProcess& child, ProcessResult& result, const ProcessOptions& options) {
    std::array<pollfd, 2> pipes{{{.fd = child.output().get(), .events = POLLIN},
                                 {.fd = child.errors().get(), .events = POLLIN}}};
    ::poll(pipes.data(), pipes.size(), kWaitStep.count());
    if (pipes[0].revents != 0 &&
        read_once(child.output(), result.stdout_text, options.max_output_bytes)) {
        result.output_too_large = true;
    }
    if (pipes[1].revents != 0) {
        read_once(child.errors(), result.stderr_text, options.max_error_bytes);
    }
}

std::string size_text(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) ? std::to_string(bytes >> 20) + " MiB"
                                           : std::to_string(bytes >> 10) + " KiB";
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
    while (!is_cancelled(options.cancel) && Clock::now() < deadline && !result.output_too_large) {
        if (child->output() || child->errors()) {
            collect_output(*child, result, options);
        } else if (const auto status = child->wait_for(kWaitStep)) {
            set_exit_status(result, *status);
            return result;
        }
    }
    result.timed_out = !is_cancelled(options.cancel) && !result.output_too_large;
    result.error =
        result.output_too_large ? "Process wrote more than " + size_text(options.max_output_bytes)
        : result.timed_out
            ? "Process timed out after " + std::to_string(options.timeout.count()) + " ms"
            : "Process cancelled";
    stop(*child);
    return result;
}

}  // namespace tindral::plugin::castway
