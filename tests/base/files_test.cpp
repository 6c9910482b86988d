// Reading and replacing files in folders that may hold anything: pipes, folders, links.
#include "base/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/environment.hpp"

namespace tindral {
namespace {

namespace fs = std::filesystem;

// Follows links, and keeps the permission bits together with the set-id and sticky bits.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

/// A child that waits until it is killed.
pid_t waiting_process() {
    // The child must never return into the test run, so it leaves through _exit, which skips the
    // exit handlers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    return child;
}

// Reaping matters as much as killing, because a zombie still holds its process number and would
// pass for a running writer.
void end(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(Files, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const test::TempDir dir;
    // Opening a pipe that has no writer would normally block, and /dev/zero would never come to an
    // end.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const struct {
        fs::path path;
        int error;
    } cases[] = {{dir / "pipe", EINVAL}, {"/dev/zero", EINVAL}, {dir / "folder", EISDIR}};
    for (const auto& refused : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(read_file(refused.path), std::nullopt) << refused.path;
        EXPECT_EQ(errno, refused.error) << refused.path;
    }
    // A link by itself is no reason to refuse when it leads to a regular file.
    fs::create_symlink(test::write_file(dir / "real", "text"), dir / "link");
    EXPECT_EQ(read_file(dir / "link"), "text");
}

TEST(Files, AFileThatWeMakeIsNeverReachedThroughALink) {
    const test::TempDir dir;
    // Mode 0644 differs from the 0600 requested below, so a change made through the link would
    // show.
    const fs::path users = test::write_file(dir / "users.txt", "mine");
    ::chmod(users.c_str(), 0644);
    fs::create_symlink(users, dir / "history.db");

    EXPECT_FALSE(open_file(dir / "history.db", O_RDWR | O_CREAT, 0600));
    EXPECT_EQ(errno, ELOOP);
    // The new file takes the place of the link itself, so the link's target keeps both its text
    // and its mode.
    ASSERT_TRUE(replace_file(dir / "history.db", "ours"));

    EXPECT_EQ(mode_of(users), 0644);
    EXPECT_EQ(read_file(users), "mine");
    EXPECT_FALSE(fs::is_symlink(dir / "history.db"));
    EXPECT_EQ(read_file(dir / "history.db"), "ours");
}

TEST(Files, OnlyTheDraftsOfWritersThatAreGoneCountAsAbandoned) {
    const test::TempDir dir;
    // Both children start before the first one ends, so the second cannot be given the first one's
    // number.
    const pid_t first = waiting_process();
    const pid_t second = waiting_process();
    end(first);
    const std::string gone = std::to_string(first);
    const std::string running = std::to_string(second);
    // The number after the prefix is the writer's process. Our own counts as running, and a name
    // without the prefix or without a number is not a draft at all.
    const struct {
        std::string name;
        bool abandoned;
    } cases[] = {
        {".tindral-draft-" + gone + "-config.json.Ab3xYz", true},
        {".tindral-draft-" + running + "-config.json.Ab3xYz", false},
        {".tindral-draft-" + std::to_string(::getpid()) + "-panels.json.000000", false},
        {"config.json.Ab3xYz", false},
        {"config.json.backup", false},
        {".tindral-draft-x-config.json.Ab3xYz", false},
    };
    // None of these files exists, so the name alone has to decide.
    for (const auto& file : cases) {
        EXPECT_EQ(is_abandoned_draft(dir / file.name), file.abandoned) << file.name;
    }
    end(second);
}

}  // namespace
}  // namespace tindral
