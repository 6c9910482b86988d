#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/child_process.hpp"
#include "base/image.hpp"
#include "base/json.hpp"
#include "host/script/line_reader.hpp"
#include "support/environment.hpp"

namespace tindral::test {

std::filesystem::path host_program();

/// The real `tindral-host` in script mode. The test must be declared with DISPLAY.
///
///     HostProcess host({.plugins = {"timbre"}});
///     ASSERT_TRUE(host.run({"select", "Low-pass"}));
///     ASSERT_TRUE(host.wait_for("Cutoff"));
class HostProcess {
public:
    struct Options {
        std::vector<std::string> plugins{};      ///< empty for all five
        std::vector<std::string> environment{};  ///< "HOME=...", on top of the test's own
    };

    explicit HostProcess(const Options& options);
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    /// Fails the test unless a host that still runs quits cleanly, which is how a sanitizer's
    /// report is noticed.
    ~HostProcess();

    /// The reply to a line of any kind; null when none comes.
    Json send_line(const std::string& line);
    /// Succeeds when the reply says "ok", and else carries the reply.
    testing::AssertionResult run(const Json::array_t& command);
    testing::AssertionResult wait_for(const std::string& text);

    Json dump();
    /// Whether a panel or dialog holds the text now. Unlike `wait_for` it ignores the log.
    bool shows(const std::string& text);
    testing::AssertionResult comes_to_show(const std::string& text);
    Image screenshot();

    /// Quits and waits for the end.
    ExitStatus quit();
    /// Sends the signal and waits for the end.
    ExitStatus end_with(int signal);
    /// Waits for a host that has been told to end in some other way.
    ExitStatus wait_for_end();
    pid_t pid() const { return child_.pid(); }
    /// The processor time that the host has used so far, in seconds.
    double cpu_seconds() const;

private:
    ExitStatus await_end();

    ChildProcess child_;
    host::LineReader replies_;
    bool ended_ = false;
};

/// Every widget of a dump for which `wanted` holds, in reading order.
std::vector<Json> find_widgets(const Json& dump, const std::function<bool(const Json&)>& wanted);

}  // namespace tindral::test
