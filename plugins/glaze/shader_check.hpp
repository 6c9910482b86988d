#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/child_process.hpp"

namespace glaze {

/// The most that a user's shader file may hold. The driver's compiler is not built for sources
/// of any size, and this is far more than any effect needs.
inline constexpr std::uint64_t kMostShaderBytes = 64 * 1024;
/// The checker's exit status when it cannot make an OpenGL context.
inline constexpr int kCheckNoContext = 3;

/// glaze-shader-check, which is kept in the bin folder beside the one that holds this code.
std::filesystem::path checker_program();

/// Has each user's shader compiled first by a short-lived child process, so that a source that
/// ends the graphics driver's compiler ends the child and not the host. A few run at once and the
/// rest wait their turn. A text that has passed passes again without a child.
class ShaderChecks {
public:
    struct Limits {
        std::chrono::milliseconds time{5000};  ///< for each check
        std::size_t at_once = 4;
    };

    /// What became of the check of one version of a file.
    struct Verdict {
        std::string path;
        std::string text;
        std::int64_t mtime = 0;
        std::string refusal;  ///< why the text may not be compiled; empty when it may
    };

    /// `checker` is the program and its arguments; the text comes on its standard input.
    explicit ShaderChecks(std::vector<std::string> checker);
    ShaderChecks(std::vector<std::string> checker, Limits limits);

    /// Checks `text`, in place of any check of the same file that has not ended yet.
    void submit(const std::string& path, std::string text, std::int64_t mtime);
    /// True when this text of the file waits for its verdict.
    bool checking(const std::string& path, const std::string& text) const;
    /// Drops the checks of files other than these.
    void keep_only(const std::set<std::string>& paths);
    bool any_pending() const { return !queue_.empty(); }

    /// The verdicts that have come in, in the order of submission. Never blocks.
    std::vector<Verdict> take_verdicts();
    /// Waits for every verdict, each within its time limit.
    std::vector<Verdict> wait_for_verdicts();

private:
    struct Check {
        Verdict verdict;
        std::optional<tindral::ChildProcess> child{};
        std::chrono::steady_clock::time_point started{};
    };

    void start_waiting_checks();
    /// The verdict, once there is one.
    std::optional<std::string> refusal_of(Check& check);
    void remember_passed(const std::string& text);

    std::vector<std::string> checker_;
    Limits limits_;
    std::deque<Check> queue_;       ///< the running ones first, in the order they were submitted
    std::set<std::string> passed_;  ///< texts that compiled in a child, the most recent few
};

}  // namespace glaze
