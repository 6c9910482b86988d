/*
 * Runs the checker program on submitted texts and reports whether each may be compiled. submit
 * queues a check, start_waiting_checks gives children to as many as the limit allows, and
 * take_verdicts collects results from the front of the queue. The children run by themselves, but
 * the queue moves on just when one of these methods is called. passed_ holds texts that came
 * through, which need no child.
 */
#include "glaze/shader_check.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <thread>

#include "base/files.hpp"
#include "base/sigpipe_shield.hpp"
#include "sdk/text.hpp"

namespace glaze {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTextsRemembered = 64;
constexpr auto kWaitStep = std::chrono::milliseconds(5);

/// Hands the whole text to a child that may already have ended, without the SIGPIPE that would
/// end us too. The pipe is made large enough to take it at once.
bool send_text(const tindral::UniqueFd& input, const std::string& text) {
    ::fcntl(input.get(), F_SETPIPE_SZ, static_cast<int>(std::max<std::size_t>(text.size(), 4096)));
    const tindral::SigpipeShield shield;
    return tindral::write_all(input, text);
}

std::string describe(const tindral::ExitStatus& status) {
    if (status.signal != 0) {
        return tindral::sdk::format("the graphics driver's compiler crashed on it (%s)",
                                    strsignal(status.signal));
    }
    if (status.code == kCheckNoContext) {
        return "it cannot be checked: the checker found no OpenGL";
    }
    return tindral::sdk::format("it cannot be checked: the checker ended with status %d",
                                status.code);
}

}  // namespace

// Starts from the path of the module that holds this function, or of the running program when that
// path has no slash to locate it by. From /opt/x/lib/glaze.so the two parents give /opt/x, and the
// result is /opt/x/bin/glaze-shader-check.
fs::path checker_program() {
    Dl_info info{};
    std::error_code ignored;
    fs::path module = ::dladdr(reinterpret_cast<void*>(&checker_program), &info) != 0 &&
                              info.dli_fname != nullptr && std::strchr(info.dli_fname, '/')
                          ? fs::path(info.dli_fname)
                          : fs::read_symlink("/proc/self/exe", ignored);
    return fs::absolute(module, ignored).parent_path().parent_path() / "bin" / "glaze-shader-check";
}

ShaderChecks::ShaderChecks(std::vector<std::string> checker)
    : ShaderChecks(std::move(checker), Limits{}) {}

ShaderChecks::ShaderChecks(std::vector<std::string> checker, Limits limits)
    : checker_(std::move(checker)), limits_(limits) {}

void ShaderChecks::submit(const std::string& path, std::string text, std::int64_t mtime) {
    // Drops an older version of the file, running or not, so that one check per path remains and
    // the new one goes to the back.
    std::erase_if(queue_, [&](const Check& check) { return check.verdict.path == path; });
    queue_.push_back({{path, std::move(text), mtime}});
    start_waiting_checks();
}

bool ShaderChecks::checking(const std::string& path, const std::string& text) const {
    return std::ranges::any_of(queue_, [&](const Check& check) {
        return check.verdict.path == path && check.verdict.text == text;
    });
}

void ShaderChecks::keep_only(const std::set<std::string>& paths) {
    std::erase_if(queue_, [&](const Check& check) { return !paths.contains(check.verdict.path); });
    start_waiting_checks();
}

// In the order of submission, so that the files become effects in the order of the folder.
std::vector<ShaderChecks::Verdict> ShaderChecks::take_verdicts() {
    std::vector<Verdict> verdicts;
    while (!queue_.empty()) {
        // Looks at the front alone: a later check that has ended waits until those before it have
        // their verdicts.
        std::optional<std::string> refusal = refusal_of(queue_.front());
        if (!refusal) {
            break;
        }
        Verdict& verdict = queue_.front().verdict;
        verdict.refusal = std::move(*refusal);
        if (verdict.refusal.empty()) {
            // Must come before the move below, which takes the text away.
            remember_passed(verdict.text);
        }
        verdicts.push_back(std::move(verdict));
        queue_.pop_front();
        // The pop may free a place for a waiting check. This also starts one that was passed over
        // because its text was in passed_, if remember_passed has just cleared the set.
        start_waiting_checks();
    }
    return verdicts;
}

std::vector<ShaderChecks::Verdict> ShaderChecks::wait_for_verdicts() {
    std::vector<Verdict> verdicts = take_verdicts();
    while (any_pending()) {
        std::this_thread::sleep_for(kWaitStep);
        std::ranges::move(take_verdicts(), std::back_inserter(verdicts));
    }
    return verdicts;
}

void ShaderChecks::start_waiting_checks() {
    // A child that has ended still counts until its check leaves the queue.
    std::size_t running =
        std::ranges::count_if(queue_, [](const Check& check) { return check.child.has_value(); });
    for (Check& check : queue_) {
        if (running >= limits_.at_once) {
            return;
        }
        if (check.child || passed_.contains(check.verdict.text)) {
            continue;
        }
        auto child = tindral::ChildProcess::start(
            {.argv = checker_, .input = tindral::ChildProcess::Stream::Pipe});
        if (!child) {
            // Kept for refusal_of to report. Until then a later call tries again, and if a child
            // does start, its result counts instead.
            check.verdict.refusal = "it cannot be checked: " + child.error().message();
            continue;
        }
        send_text(child->input(), check.verdict.text);
        // Closes the pipe, which tells the child that the text is complete.
        child->input().reset();
        check.child = std::move(*child);
        check.started = Clock::now();
        ++running;
    }
}

// Gives nothing while the check is undecided, an empty string when the text may be compiled, and
// otherwise the reason.
std::optional<std::string> ShaderChecks::refusal_of(Check& check) {
    if (passed_.contains(check.verdict.text)) {
        return "";
    }
    if (!check.child) {
        // Either it waits for its turn, or it could not be started.
        return check.verdict.refusal.empty() ? std::nullopt : std::optional(check.verdict.refusal);
    }
    // Polled before the clock is read, so a child that has ended is not refused for being looked
    // at late.
    if (const std::optional<tindral::ExitStatus> status = check.child->poll()) {
        return status->succeeded() ? "" : describe(*status);
    }
    // Counted from the start of the child, so waiting for a turn uses up none of it.
    if (Clock::now() - check.started < limits_.time) {
        return std::nullopt;
    }
    check.child->signal(SIGKILL);
    check.child->wait();
    return tindral::sdk::format("it takes longer than %g s to compile",
                                std::chrono::duration<double>(limits_.time).count());
}

void ShaderChecks::remember_passed(const std::string& text) {
    // At 64 texts the whole set is emptied, which costs a new check for a text that comes again.
    if (passed_.size() >= kTextsRemembered) {
        passed_.clear();
    }
    passed_.insert(text);
}

}  // namespace glaze
