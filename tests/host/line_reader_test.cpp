// The script's commands, read from a pipe that may hold anything.
#include "host/script/line_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "base/files.hpp"
#include "support/environment.hpp"

namespace tindral::host {
namespace {

// Both ends are owned by descriptors that close themselves, and a test can close one early or move
// it into a reader.
struct Pipe {
    Pipe() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        reading = UniqueFd(ends[0]);
        writing = UniqueFd(ends[1]);
    }
    UniqueFd reading;
    UniqueFd writing;
};

TEST(LineReader, ATooLongLineIsSkippedAndEachCallReadsABoundedAmount) {
    Pipe pipe;
    // A pipe holds far less than this text, so the writing blocks until the reader has taken some
    // of it and needs a thread of its own.
    std::jthread writer([&] {
        write_all(pipe.writing, "[\"first\"]\n" + std::string(3 * LineReader::kLongestLine, 'x') +
                                    "\n[\"after\"]\nlast, without a break");
        // Closing the writing end is what lets the reader see the end and hand out the last line,
        // which has no break.
        pipe.writing.reset();
    });
    LineReader reader(std::move(pipe.reading));
    std::vector<std::string> lines;
    int calls = 0;
    // A call may return nothing while more is still to come, so ended() decides when to stop, not
    // an empty result.
    EXPECT_TRUE(test::wait_until([&] {
        ++calls;
        if (const std::optional<std::string> line = reader.next()) {
            lines.push_back(reader.overlong() ? "(too long)" : *line);
        }
        return reader.ended();
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"[\"first\"]", "(too long)", "[\"after\"]",
                                               "last, without a break"}));
    // 3 MiB takes several calls, so that none holds a frame for long.
    EXPECT_GE(calls, 3);
}

TEST(LineReader, AnEndlessSourceWithoutLineBreaksNeverHoldsTheCaller) {
    LineReader reader(open_file("/dev/zero", O_RDONLY));
    // The source delivers zero bytes for ever. A call that read on until a line break would hang
    // here.
    for (int call = 0; call < 200; ++call) {
        EXPECT_EQ(reader.next(), std::nullopt);
    }
    EXPECT_FALSE(reader.ended());
}

TEST(LineReader, AFailedReadIsKeptAsTheReason) {
    const test::TempDir dir;
    // Opening a directory for reading succeeds and only the read fails. That ends the reader too,
    // so error() is what tells a failure from a normal end.
    LineReader reader(open_file(dir.path(), O_RDONLY));
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(reader.error(), EISDIR);
}

}  // namespace
}  // namespace tindral::host
