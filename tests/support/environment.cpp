/*
 * Gives tests a controlled surrounding: folders, environment variables, small disks and waiting. A
 * listener prepares fresh folders before each case and removes them afterwards, so that temporary
 * folders made during a case land inside them through TMPDIR. The other helpers undo their changes
 * in their destructors, which makes their scope the span in which they hold.
 */
#include "support/environment.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tindral::test {
namespace {

namespace fs = std::filesystem;

fs::path make_temp_dir(const fs::path& parent, const char* prefix) {
    // mkdtemp writes the final name over the six X, so it needs a buffer of its own.
    std::string name = parent / (std::string(prefix) + ".XXXXXX");
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make " + name);
    }
    return name;
}

// Points the home, temporary and runtime folders at a new place for each case. The root is made
// once, before TMPDIR is changed, and so stays outside the folders of the single cases.
class CaseFolders : public testing::EmptyTestEventListener {
public:
    CaseFolders() : root_(make_temp_dir(fs::temp_directory_path(), "cases")) {
        // Otherwise they would lead past HOME.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            ::unsetenv(name);
        }
    }
    CaseFolders(const CaseFolders&) = delete;
    CaseFolders& operator=(const CaseFolders&) = delete;
    ~CaseFolders() override { remove(root_); }

    // googletest calls this before it constructs the fixture, so the fixture's members already see
    // the new folders.
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        folder_ = make_temp_dir(root_, "case");
        for (const auto& [variable, name] : kFolders) {
            fs::create_directory(folder_ / name);
            // Set explicitly because the umask affects new folders, and a runtime folder has to
            // belong to its owner alone.
            fs::permissions(folder_ / name, fs::perms::owner_all);
            ::setenv(variable, (folder_ / name).c_str(), 1);
        }
    }

    void OnTestEnd(const testing::TestInfo& /*test*/) override { remove(folder_); }

private:
    static constexpr std::pair<const char*, const char*> kFolders[] = {
        {"HOME", "home"}, {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "run"}};

    static void remove(const fs::path& folder) {
        // Errors are dropped because this also runs in a destructor, which must not throw.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path root_;
    fs::path folder_;
};

// No value removes the variable, which differs from setting it to an empty text.
void set_variable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

void require_isolation() {
    if (std::getenv("TINDRAL_ISOLATED") == nullptr) {
        std::fputs("This program uses the network. Run it through scripts/sandbox.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
}

void give_each_case_its_own_folders() {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseFolders);  // which owns it
}

fs::path source_dir() {
    return SOURCE_DIR;
}

fs::path build_dir() {
    return BUILD_DIR;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets at least one try, even with a limit of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

fs::path write_file(const fs::path& path, std::string_view content) {
    // A bare file name has no parent; making it absolute first gives the working folder instead of
    // an empty path.
    fs::create_directories(fs::absolute(path).parent_path());
    // Flushing brings out a failure such as a full disk here, where it can still be reported.
    if (!(std::ofstream(path, std::ios::binary) << content << std::flush)) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

fs::path write_script(const fs::path& path, std::string_view body) {
    write_file(path, "#!/bin/sh\n" + std::string(body) + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

SmallDisk::SmallDisk(const fs::path& folder, std::size_t bytes) : folder_(folder) {
    // Done once per process. Making the mounts private keeps the small disks out of the rest of
    // the system. unshare acts on the calling thread, so only threads started later share this
    // view.
    static const bool own_mounts =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (!own_mounts || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        throw std::runtime_error("cannot mount a small disk on " + folder.string() + ": " +
                                 std::strerror(errno));
    }
}

// Detaching works even while files on the disk are still open.
SmallDisk::~SmallDisk() {
    ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() {
    // Appending lets a second call go on filling; truncating would first give the space back.
    std::ofstream filler(folder_ / ".filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
    // What is left is smaller than a block.
    std::ofstream tail(folder_ / ".filler-tail", std::ios::binary | std::ios::app);
    // Single bytes, each flushed, use up the remainder to the last.
    while (tail.put('f') && tail.flush()) {
    }
}

void SmallDisk::free() {
    // A filler that does not exist is no error, so this may be called without fill().
    fs::remove(folder_ / ".filler");
    fs::remove(folder_ / ".filler-tail");
}

TempDir::TempDir() : path_(make_temp_dir(fs::temp_directory_path(), "test")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Copied at once, since changing the variable may invalidate the pointer from getenv.
    if (const char* previous = std::getenv(name_.c_str())) {
        previous_ = previous;
    }
    set_variable(name_, value);
}

// A variable that was not set before has no previous value and is removed again.
ScopedEnv::~ScopedEnv() {
    set_variable(name_, previous_);
}

}  // namespace tindral::test
