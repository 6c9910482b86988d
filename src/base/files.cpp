/*
 * Reads files whole, and replaces them through a draft that is renamed into place. Reads get their
 * descriptor from `open_file`, while `replace_file` makes its draft with mkostemp.
 * `draft_template` and `is_abandoned_draft` must agree on the form of the name, since the second
 * parses the process id that the first put there.
 */
#include "base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace tindral {

namespace fs = std::filesystem;
namespace {

constexpr std::string_view kDraftPrefix = ".tindral-draft-";

/// `.tindral-draft-PID-NAME.XXXXXX` beside the file, so that nobody else's file bears the name
/// and a sweep can tell a live writer's draft from an abandoned one.
std::string draft_template(const fs::path& path) {
    return (path.parent_path() / (std::string(kDraftPrefix) + std::to_string(::getpid()) + "-" +
                                  path.filename().string() + ".XXXXXX"))
        .string();
}

}  // namespace

std::optional<fs::path> user_config_dir() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return fs::path(home) / ".config" / "tindral";
}

UniqueFd open_file(const fs::path& path, int flags, mode_t mode) {
    // A file that we may make is never reached through a link, whose target could be anyone's.
    const int follow = (flags & O_CREAT) != 0 ? O_NOFOLLOW : 0;
    return UniqueFd(::open(path.c_str(), flags | follow | O_CLOEXEC, mode));
}

std::optional<std::string> read_all(const UniqueFd& file, std::size_t max_bytes) {
    std::string content;
    std::array<char, 16384> block{};
    while (content.size() < max_bytes) {
        // With `max_bytes` at 20000, a full first read takes 16384 bytes and the next asks for at
        // most 3616. A longer file is cut there without an error.
        const std::size_t wanted = std::min(block.size(), max_bytes - content.size());
        const ssize_t count = TEMP_FAILURE_RETRY(::read(file.get(), block.data(), wanted));
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        content.append(block.data(), static_cast<std::size_t>(count));
    }
    return content;
}

std::optional<std::string> read_file(const fs::path& path, std::size_t max_bytes) {
    // Without O_NONBLOCK, opening a pipe that nobody writes would wait for a writer.
    const UniqueFd file = open_file(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    // The check asks the open descriptor and not the path, so it holds for the very file that is
    // read, even if the path is renamed meanwhile.
    if (!file || ::fstat(file.get(), &status) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    return read_all(file, max_bytes);
}

bool is_abandoned_draft(const fs::path& path) {
    const std::string name = path.filename().string();
    if (!name.starts_with(kDraftPrefix)) {
        return false;
    }
    const char* digits = name.c_str() + kDraftPrefix.size();
    char* end = nullptr;
    const long writer = std::strtol(digits, &end, 10);
    // `.tindral-draft-4242-a.json.x1Y2z3` gives 4242. Zero and negative numbers are refused
    // because kill(2) takes them for groups of processes.
    if (end == digits || *end != '-' || writer <= 0) {
        return false;
    }
    // Signal 0 only tests whether the process exists. EPERM would mean that it does, under another
    // user, so ESRCH alone counts as gone.
    return writer != ::getpid() && ::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
}

bool write_all(const UniqueFd& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(::write(file.get(), bytes.data(), bytes.size()));
        // A write may take only a part, and the loop then goes on with the rest. Zero counts as
        // failure, or the loop might never end.
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool replace_file(const fs::path& path, std::string_view bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);

    std::string draft = draft_template(path);
    // mkostemp writes the final name over the X's in `draft`, and the rename and the removal below
    // need that name.
    const UniqueFd file(::mkostemp(draft.data(), O_CLOEXEC));
    if (!file) {
        return false;
    }
    // The content must reach the disk before the rename gives it the real name. Both names lie in
    // one folder, so the rename can swap the files in a single step.
    if (write_all(file, bytes) && ::fsync(file.get()) == 0 &&
        ::rename(draft.c_str(), path.c_str()) == 0) {
        return true;
    }
    fs::remove(draft, ignored);
    return false;
}

}  // namespace tindral
