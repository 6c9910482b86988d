/*
 * Runs a shell command to its end and turns a failure into an exception that carries the command
 * and its error output.
 */
#include "support/programs.hpp"

#include <stdexcept>

#include "base/child_process.hpp"
#include "base/files.hpp"

namespace tindral::test {

void run_tool(const std::filesystem::path& folder, const std::string& command) {
    std::filesystem::create_directories(folder);
    auto child = ChildProcess::start({.argv = {"sh", "-c", command},
                                      .working_dir = folder,
                                      .errors = ChildProcess::Stream::Pipe});
    // Read to the end before waiting, because a child that fills the pipe would block and never
    // exit.
    const std::string complaint = child ? read_all(child->errors()).value_or("") : "no shell";
    if (!child || !child->wait().succeeded()) {
        throw std::runtime_error(command + "\n" + complaint);
    }
}

}  // namespace tindral::test
