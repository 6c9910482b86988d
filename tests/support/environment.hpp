// What a test needs of its surroundings: folders, files, variables and waiting.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindral::test {

/// Generous, because a passing test never waits this long and CI machines are busy.
inline constexpr std::chrono::seconds kPatience{30};

/// Ends the program unless it runs under scripts/isolate.
void require_isolation();

/// Gives every test case a HOME, TMPDIR and XDG_RUNTIME_DIR of its own, made before its fixture and
/// removed after it, so that a case sees nothing that another left behind and no case touches the
/// user's files, however the program is run.
void give_each_case_its_own_folders();

std::filesystem::path source_dir();
std::filesystem::path build_dir();

/// Asks again and again until `condition` holds; false when `limit` passes first.
[[nodiscard]] bool wait_until(const std::function<bool()>& condition,
                              std::chrono::milliseconds limit = kPatience);

/// Writes a file, and the folders that lead to it. Returns `path`.
std::filesystem::path write_file(const std::filesystem::path& path, std::string_view content);

/// Writes an executable shell script. Returns `path`.
std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body);

/// A file system of a few hundred kilobytes on a folder, whose earlier content it hides while it
/// lives, so that a test can run out of space for real. It is mounted in a mount namespace that
/// the process makes its own the first time; the sandbox's user namespace allows that.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder, std::size_t bytes = 1 << 20);
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk();

    /// Takes up all the space that is left.
    void fill();
    /// Gives back what `fill` took.
    void free();

private:
    std::filesystem::path folder_;
};

/// A fresh folder, removed with all that it holds.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

/// Sets an environment variable, or unsets it, for a scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace tindral::test
