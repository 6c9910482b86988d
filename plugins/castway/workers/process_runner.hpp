#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "castway/workers/cancel_flag.hpp"

namespace tindral::plugin::castway {

struct ProcessOptions {
    std::chrono::milliseconds timeout{};  ///< zero or less: no limit
    std::string working_dir{};
    const CancelFlag* cancel = nullptr;
    bool merge_output = false;  ///< standard error goes into `stdout_text` too
    /// Past this much standard output the child is stopped and the run fails.
    std::size_t max_output_bytes = std::size_t{32} << 20;
    /// Standard error past this much is read and left out.
    std::size_t max_error_bytes = std::size_t{1} << 20;
};

struct ProcessResult {
    bool ok = false;              ///< it exited with code 0
    std::int32_t exit_code = -1;  ///< as in a shell, 127 for a program that cannot be run
    bool timed_out = false;
    bool signalled = false;  ///< a signal that was not ours ended it
    bool output_too_large = false;
    std::string stdout_text;
    std::string stderr_text;
    std::string error;  ///< empty when `ok`
};

/// Runs a program without a shell and returns once it has been reaped. At the time limit, when
/// cancelled, or past the bound of its output, its process group gets SIGTERM and, a second later,
/// SIGKILL. Only this function ever signals the child, since only it knows whether the pid is still
/// the child's.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace tindral::plugin::castway
