/*
 * Checks the logger from its filters to the bytes that its sinks write. The sink tests hand a
 * fixed message straight to a console, text or JSON sink and compare the output, while the thread
 * test sends lines through a logger of its own. The filter test uses the shared logger behind
 * TINDRAL_LOG and must put its settings back. Log contexts belong to a scope: values that an inner
 * one leaves unset come from the outer one.
 */
#include "debug/logger.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

#include "base/files.hpp"
#include "base/json.hpp"
#include "debug/harness_log.hpp"
#include "debug/log_sinks.hpp"
#include "support/environment.hpp"

namespace tindral::debug {
namespace {

using testing::ElementsAre;

// The time is 1 h, 2 min, 3 s and 4 ms after the epoch, which the text formats show as
// 01:02:03.004 as long as the zone is UTC.
const LogMessage kMessage{.severity = LogSeverity::Warn,
                          .category = LogCategory::Gl,
                          .file = "a/b.cpp",
                          .line = 7,
                          .thread_hash = 99,
                          .time_ms = 3'723'004,
                          .context = {.frame = 12, .step = 2, .scenario = "resize", .pane = 0},
                          .text = "hello"};

class Sinks : public testing::Test {
protected:
    // Members are initialized before this body runs, so TZ is already UTC when the C library reads
    // it here.
    Sinks() { ::tzset(); }

    std::string written_by(decltype(make_file_sink) make, const LogMessage& message) {
        const auto sink = make(dir / "new/folder/log");
        sink->write(message);
        sink->flush();
        return read_file(dir / "new/folder/log").value_or("no file");
    }

    static std::string on_console(const LogMessage& message) {
        testing::internal::CaptureStderr();
        make_console_sink()->write(message);
        return testing::internal::GetCapturedStderr();
    }

    test::ScopedEnv zone{"TZ", "UTC"};
    test::TempDir dir;
};

TEST_F(Sinks, EachWritesItsFormat) {
    EXPECT_EQ(written_by(make_file_sink, kMessage),
              "[01:02:03.004][frame=12][pane=0][step=2][resize][GL][WARN ] hello\n");
    EXPECT_EQ(written_by(make_json_sink, kMessage),
              R"({"ts":3723004,"sev":"WARN ","cat":"GL","tid":99,"msg":"hello","file":"a/b.cpp",)"
              R"("line":7,"frame":12,"pane":0,"step":2,"scenario":"resize"})"
              "\n");

    LogMessage sparse = kMessage;
    sparse.file = nullptr;
    // The scenario has no step beside it, and neither format below mentions it. Frame and pane are
    // unset as well and are left out rather than written as -1.
    sparse.context = {.scenario = "without a step", .window = "main"};
    EXPECT_EQ(on_console(sparse),
              "\x1b[90m[01:02:03.004]\x1b[0m\x1b[90m[win=main]\x1b[0m[GL][\x1b[33mWARN \x1b[0m] "
              "hello\n");
    EXPECT_EQ(written_by(make_json_sink, sparse),
              R"({"ts":3723004,"sev":"WARN ","cat":"GL","tid":99,"msg":"hello","window":"main"})"
              "\n");
}

TEST_F(Sinks, AnyTextGivesValidJsonAndAWholeConsoleMessage) {
    const std::string window(1000, 'w');
    LogMessage message = kMessage;
    message.text = "\"\\\t\n\x01\x1b é \xff";
    message.context.window = window;

    const auto line = parse_json(written_by(make_json_sink, message));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->at("msg"), "\"\\\t\n\x01\x1b é \uFFFD");
    // The JSON sink cuts the window's name to 255 bytes, and the line must still parse.
    EXPECT_EQ(line->at("window"), window.substr(0, 255));
    // The console cuts only what stands before the text, here to 511 bytes. The message itself
    // follows whole, with its control characters and the invalid byte 0xFF unchanged, where JSON
    // has U+FFFD instead.
    EXPECT_EQ(on_console(message).substr(511), " " + std::string(message.text) + "\n");
}

TEST_F(Sinks, LinesOfSeveralThreadsStayWholeBesideASinkThatCouldNotOpen) {
    TindralLogger logger;
    // This sink comes first, so its failure to open would show if it kept messages from the sink
    // after it.
    logger.add_sink(make_file_sink("/dev/null/impossible"));
    logger.add_sink(make_json_sink(dir / "log"));
    const auto write_lines = [&](int pane) {
        const ScopedLogContext context({.pane = pane});
        for (int i = 0; i < 100; ++i) {
            logger.log(LogSeverity::Info, LogCategory::Core, nullptr, 0, "%-3000d", pane);
        }
    };
    {
        // Both threads are joined at the end of this block, so the flush below comes after the
        // last of the 200 lines.
        const std::jthread one(write_lines, 1);
        const std::jthread two(write_lines, 2);
    }
    logger.flush_all();

    int count = 0;
    std::ifstream log(dir / "log");
    for (std::string text; std::getline(log, text); ++count) {
        const Json line = parse_json(text).value();
        // The format pads the one digit of the pane to 3000 characters, and the logger keeps 2047
        // of them: the digit and 2046 spaces. Comparing with the line's own pane also shows that
        // no thread's text or context got into another's line.
        ASSERT_EQ(line.at("msg"), line.at("pane").dump() + std::string(2046, ' '));
    }
    EXPECT_EQ(count, 200);
}

TEST(Logger, ACategoryListEnablesExactlyWhatItNames) {
    // Spaces around a name are trimmed but a tab is not, case matters, and "all" has no meaning
    // here, so the last list enables nothing. Results come in the order of the enumeration, hence
    // CTX before GL.
    const std::pair<const char*, std::string> cases[] = {
        {" GL , MEDIA ", "GL MEDIA "}, {"GL,,CTX,", "CTX GL "}, {"", ""}, {"all,gl,\tGL", ""}};
    for (const auto& [list, expected] : cases) {
        TindralLogger logger;
        logger.set_categories_from_string(list);
        std::string enabled;
        for (std::size_t i = 0; i < kLogCategoryCount; ++i) {
            if (const auto category = LogCategory(i); logger.is_category_enabled(category)) {
                enabled += category_name(category) + std::string(" ");
            }
        }
        EXPECT_EQ(enabled, expected) << list;
    }
}

TEST(Logger, FiltersByCategoryAndByAMinimumSeverityThatLasts) {
    // Starts the listening if no earlier test did, and drops what has been logged so far.
    test::take_harness_log();
    TINDRAL_LOG(Debug, Gl, "below the default");
    TindralLogger::instance().set_min_severity(LogSeverity::Debug);
    TindralLogger::instance().disable_category(LogCategory::Media);
    TINDRAL_LOG(Debug, Gl, "wanted");
    TINDRAL_LOG(Trace, Gl, "still too low");
    TINDRAL_LOG(Error, Media, "disabled");
    // Both settings are restored before the check, since the shared logger carries them into the
    // tests that follow.
    TindralLogger::instance().enable_category(LogCategory::Media);
    TindralLogger::instance().set_min_severity(LogSeverity::Info);
    EXPECT_THAT(test::take_harness_log(), ElementsAre("wanted"));
}

TEST(Logger, NestedContextsInheritAndRestore) {
    {
        const ScopedLogContext outer({.frame = 10});
        {
            const ScopedLogContext inner({.step = 3, .scenario = "resize"});
            // The fields are frame, step, scenario, window and pane; the 10 is inherited from the
            // outer context.
            EXPECT_THAT(current_log_context(), testing::FieldsAre(10, 3, "resize", "", -1));
        }
        EXPECT_THAT(current_log_context(), testing::FieldsAre(10, -1, "", "", -1));
    }
    EXPECT_EQ(current_log_context().frame, -1);
}

}  // namespace
}  // namespace tindral::debug
