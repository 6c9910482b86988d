#include "base/child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <thread>

namespace tindral {
namespace {

using Stream = ChildProcess::Stream;

constexpr std::chrono::milliseconds kPollInterval{2};

/// What posix_spawn does between the fork and the exec.
class SpawnPlan {
public:
    SpawnPlan() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes_, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
    ~SpawnPlan() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }

    /// Connects one standard descriptor of the child; for a pipe, `ours` becomes the other end.
    bool connect(int child_fd, Stream stream, UniqueFd& ours) {
        if (stream == Stream::Null) {
            posix_spawn_file_actions_addopen(&actions_, child_fd, "/dev/null", O_RDWR, 0);
        } else if (stream == Stream::Output) {
            posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, child_fd);
        } else if (stream == Stream::Pipe) {
            std::array<int, 2> ends{};
            if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
                return false;
            }
            const auto [read_end, write_end] = ends;
            const bool child_reads = child_fd == STDIN_FILENO;
            ours.reset(child_reads ? write_end : read_end);
            child_ends_.emplace_back(child_reads ? read_end : write_end);
            posix_spawn_file_actions_adddup2(&actions_, child_ends_.back().get(), child_fd);
        }
        return true;
    }

    /// Returns 0 or an errno value.
    int spawn(const ChildProcess::Options& options, pid_t& pid) {
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (!options.working_dir.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions_, options.working_dir.c_str());
        }
        std::vector<std::string> argv = options.argv;
        std::vector<std::string> environment = with_our_environment(options.environment);
        return posix_spawnp(&pid, argv.front().c_str(), &actions_, &attributes_,
                            pointers_to(argv).data(), pointers_to(environment).data());
    }

private:
    static std::vector<std::string> with_our_environment(const std::vector<std::string>& extra) {
        std::vector<std::string> all = extra;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view ours = *entry;
            const std::string_view name = ours.substr(0, ours.find('=') + 1);
            if (std::ranges::none_of(extra, [&](auto& set) { return set.starts_with(name); })) {
                all.emplace_back(ours);
            }
        }
        return all;
    }

    static std::vector<char*> pointers_to(std::vector<std::string>& texts) {
        std::vector<char*> pointers(texts.size() + 1, nullptr);
        std::ranges::transform(texts, pointers.begin(), [](auto& text) { return text.data(); });
        return pointers;
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    std::vector<UniqueFd> child_ends_;
};

Unexpected<std::error_code> failure(int error) {
    return unexpected(std::error_code(error, std::generic_category()));
}

}  // namespace

Expected<ChildProcess, std::error_code> ChildProcess::start(const Options& options) {
    if (options.argv.empty()) {
        return failure(EINVAL);
    }
    ChildProcess child;
    SpawnPlan plan;
    if (!plan.connect(STDIN_FILENO, options.input, child.input_) ||
        !plan.connect(STDOUT_FILENO, options.output, child.output_) ||
        !plan.connect(STDERR_FILENO, options.errors, child.errors_)) {
        return failure(errno);
    }
    pid_t pid = -1;
    if (const int error = plan.spawn(options, pid); error != 0) {
        return failure(error);
    }
    child.pid_ = pid;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    std::swap(pid_, other.pid_);
    std::swap(status_, other.status_);
    std::swap(input_, other.input_);
    std::swap(output_, other.output_);
    std::swap(errors_, other.errors_);
    return *this;
}

ChildProcess::~ChildProcess() {
    signal(SIGKILL);
    reap(0);
}

std::optional<ExitStatus> ChildProcess::poll() {
    reap(WNOHANG);
    return status_;
}

std::optional<ExitStatus> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!poll() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
    }
    return status_;
}

ExitStatus ChildProcess::wait() {
    reap(0);
    return status_.value_or(ExitStatus{});
}

void ChildProcess::signal(int number) {
    if (running()) {
        ::kill(-pid_, number);
    }
}

void ChildProcess::reap(int wait_flags) {
    if (!running()) {
        return;
    }
    int status = 0;
    const auto reaped = TEMP_FAILURE_RETRY(::waitpid(pid_, &status, wait_flags));
    if (reaped < 0) {
        // Someone else in this process has collected it, and its status with it.
        status_ = ExitStatus{};
    } else if (reaped > 0) {
        status_ = WIFEXITED(status) ? ExitStatus{.code = WEXITSTATUS(status)}
                                    : ExitStatus{.signal = WTERMSIG(status)};
    }
}

DesktopOpener::~DesktopOpener() {
    reap();
    std::ranges::for_each(children_, &ChildProcess::detach);
}

bool DesktopOpener::open(const std::string& target) {
    // xdg-open knows no "--", so this is what keeps a file name from being read as an option.
    const std::string argument = target.starts_with('-') ? "./" + target : target;
    auto child = ChildProcess::start({.argv = {"xdg-open", argument}});
    if (child) {
        children_.push_back(std::move(*child));
    }
    return child.has_value();
}

void DesktopOpener::reap() {
    std::erase_if(children_, [](ChildProcess& child) { return child.poll().has_value(); });
}

}  // namespace tindral
