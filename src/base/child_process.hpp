#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/unique_fd.hpp"
#include "render/expected.hpp"

namespace tindral {

struct ExitStatus {
    int code = -1;   ///< -1 when the child did not exit by itself
    int signal = 0;  ///< the signal that ended it, or 0

    bool succeeded() const { return code == 0; }
};

/// A program started without a shell, in a process group of its own, with default signal handling
/// and none of our descriptors. Destroying one that still runs kills and reaps it.
class ChildProcess {
public:
    /// `Output` is for the errors alone, and sends them wherever the output goes.
    enum class Stream { Null, Inherit, Pipe, Output };

    struct Options {
        std::vector<std::string> argv;  ///< the first is looked up on PATH
        std::string working_dir{};
        std::vector<std::string> environment{};  ///< "NAME=value", on top of ours
        Stream input = Stream::Null;
        Stream output = Stream::Null;
        Stream errors = Stream::Null;
    };

    /// Fails also when the program cannot be executed.
    static Expected<ChildProcess, std::error_code> start(const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    pid_t pid() const { return pid_; }

    // Our ends of the streams that were piped.
    UniqueFd& input() { return input_; }
    UniqueFd& output() { return output_; }
    UniqueFd& errors() { return errors_; }

    /// Reaps the child if it has ended. Never blocks.
    std::optional<ExitStatus> poll();
    std::optional<ExitStatus> wait_for(std::chrono::milliseconds limit);
    ExitStatus wait();

    /// Signals the child's group. Does nothing once it was reaped: the pid may be another's by
    /// then.
    void signal(int number);

    /// Lets the child outlive this object.
    void detach() { pid_ = -1; }

private:
    ChildProcess() = default;

    bool running() const { return pid_ > 0 && !status_; }
    void reap(int wait_flags);

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    UniqueFd input_;
    UniqueFd output_;
    UniqueFd errors_;
};

/// Opens files and addresses in the user's own programs, which go on when we end.
class DesktopOpener {
public:
    DesktopOpener() = default;
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;
    ~DesktopOpener();

    /// Starts `xdg-open`; false when that is not possible.
    bool open(const std::string& target);

    /// Collects the children that have ended, without blocking. Call it now and then.
    void reap();

private:
    std::vector<ChildProcess> children_;
};

}  // namespace tindral
