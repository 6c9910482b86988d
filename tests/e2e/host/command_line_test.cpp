/*
 * Starts the host program with chosen arguments and checks its exit code, its replies on standard
 * output and its log on standard error. Runs that end by themselves go through run_host, which
 * collects everything and returns afterwards. Tests that must act while the host is alive, by a
 * signal or a further command, hold a HostProcess or a ChildProcess instead.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <thread>

#include "base/files.hpp"
#include "support/host_process.hpp"

namespace tindral {
namespace {

using test::HostProcess;
using testing::HasSubstr;
using testing::Not;

struct Finished {
    int code;
    std::string output;
    std::string errors;
};

// Puts the program's path before the arguments, then reads both pipes to their end, which comes
// when the host closes them, and collects the exit code last. It therefore blocks for the whole
// run, and the arguments must lead to an end. A stream that cannot be read counts as empty text.
Finished run_host(std::vector<std::string> arguments,
                  const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), test::host_program());
    auto child = ChildProcess::start({.argv = arguments,
                                      .environment = environment,
                                      .output = ChildProcess::Stream::Pipe,
                                      .errors = ChildProcess::Stream::Pipe});
    std::string output = read_all(child->output()).value_or("");
    std::string errors = read_all(child->errors()).value_or("");
    return {child->wait().code, output, errors};
}

TEST(HostCommandLine, ExplainsItselfAndWhatIsWrong) {
    // An empty DISPLAY leaves the host no screen to open a window on, so the help has to be
    // printed before one is needed.
    const Finished help = run_host({"--help"}, {"DISPLAY="});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.output, HasSubstr("--plugin ID"));

    // All of these run without a display, so a mistake in the arguments must be reported ahead of
    // the missing display. The last row has no mistake and gets as far as that. In the second row
    // the control characters of the file name must come out as visible escapes, not as raw bytes
    // that a terminal would obey.
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{"--frobnicate"}, "Unknown option --frobnicate"},
        {{"--script", "/absent\x1b]0;owned\x07\n"}, "Cannot read /absent\\x1b]0;owned\\x07\\n:"},
        {{"--plugin"}, "--plugin needs a value"},
        {{"--script", "/absent"}, "Cannot read /absent"},
        {{"--script", "/tmp"}, "Cannot read /tmp: it is a folder"},
        {{"--plugin", "sampler", "--plugin", "nosuch"},
         "No plugin named nosuch; the plugins are aurora, glaze, timbre, parley, castway"},
        {{}, "No display"},
    };
    for (const auto& [arguments, message] : mistakes) {
        const Finished run = run_host(arguments, {"DISPLAY="});
        EXPECT_GT(run.code, 0) << message;
        EXPECT_THAT(run.errors, HasSubstr(message));
    }
}

TEST(HostCommandLine, AScriptFileGoesOnAfterFailuresAndThenFails) {
    const test::TempDir dir;
    // Eight lines give seven replies, since the blank one is passed over without an answer. The
    // same click on "Count" fails before sampler.open and succeeds after it, so each line acts on
    // the state that the earlier ones left.
    const std::string script = test::write_file(dir / "script", R"(not json
["frobnicate"]
["slide", 0]

["click", "Count"]
["wait_for", "never", 0.05]
["action", "sampler.open"]
["click", "Count"])");

    const Finished run = run_host({"--plugin", "sampler", "--script", script});
    // The last two commands succeed, yet one failure anywhere in the script is enough for this
    // code.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.output, R"({"ok":false,"error":"expected a JSON array that starts with a command"}
{"ok":false,"error":"no command \"frobnicate\""}
{"ok":false,"error":"expected [\"slide\", NUMBER, NUMBER]"}
{"ok":false,"error":"no button or toggle \"Count\""}
{"ok":false,"error":"timed out waiting for \"never\""}
{"ok":true}
{"ok":true}
)");
    EXPECT_THAT(run.errors, HasSubstr("sampler: shut down"));
}

TEST(HostCommandLine, APluginStartsOnceWhateverItIsCalled) {
    const test::TempDir dir;
    const std::string script = test::write_file(dir / "script", R"(["quit"])");
    // The host finds plugins beside its program only.
    const std::string copy = "sampler_copy_" + std::to_string(::getpid());
    const std::filesystem::path library = test::build_dir() / "lib" / ("lib" + copy + ".so");
    std::filesystem::copy_file(test::build_dir() / "lib" / "libsampler.so", library);
    // Both names lead to the same library contents, so the second must be recognised by what the
    // library says of itself and not by its file name.
    const Finished run = run_host({"--plugin", "sampler", "--plugin", copy, "--script", script});
    std::filesystem::remove(library);
    EXPECT_EQ(run.code, 0);
    EXPECT_THAT(run.errors, HasSubstr("Plugin 'sampler' is running already"));
    // The first and the last match lie at the same place when the line occurs no more than once.
    EXPECT_EQ(run.errors.find("Started sampler"), run.errors.rfind("Started sampler"));
}

TEST(HostCommandLine, ChosenPluginsAloneStartAndOpenNoPanelUnasked) {
    HostProcess host({.plugins = {"parley", "castway"}});
    const Json dump = host.dump();
    EXPECT_THAT(array_member(dump, "panels"), testing::IsEmpty());
    const std::string log = dump_json(array_member(dump, "log"));
    EXPECT_THAT(log, HasSubstr("Started parley"));
    EXPECT_THAT(log, HasSubstr("Started castway"));
    // One plugin that was not named stands for the rest.
    EXPECT_THAT(log, Not(HasSubstr("Started aurora")));
}

TEST(HostCommandLine, EachReplyComesOneFrameAfterTheLast) {
    const test::TempDir dir;
    const std::string script = test::write_file(dir / "script", "[\"dump\"]\n[\"dump\"]\n");

    const Finished run = run_host({"--plugin", "sampler", "--script", script});
    ASSERT_EQ(run.code, 0) << run.errors;
    // A reply takes one line, so the first line break parts the two dumps.
    const std::size_t end_of_first = run.output.find('\n');
    const Json first = parse_json(run.output.substr(0, end_of_first)).value_or(Json());
    const Json second = parse_json(run.output.substr(end_of_first + 1)).value_or(Json());
    // If the first dump reports frame 12, the second must report 13: a command waits for the next
    // frame, and no frame is skipped between them.
    EXPECT_EQ(second.value("frame", 0), first.value("frame", 0) + 1);
}

TEST(HostCommandLine, SignalsShutThePluginsDownInOrder) {
    for (const int signal : {SIGINT, SIGTERM}) {
        // Both hosts of a round share this home, so the second finds what the first one saved.
        // Each signal gets a new one, or the SIGTERM round could pass on the text left by the
        // SIGINT round.
        const test::TempDir home;
        const HostProcess::Options options{{"sampler"}, {"HOME=" + home.path().string()}};
        HostProcess first(options);
        ASSERT_TRUE(first.run({"action", "sampler.open"}));
        ASSERT_TRUE(first.run({"type", "Name", "unsaved"}));
        // Nothing asked for the text to be saved, so it can reach the second host only if the
        // plugin is shut down properly.
        EXPECT_TRUE(first.end_with(signal).succeeded());
        EXPECT_TRUE(HostProcess(options).shows("unsaved"));
    }
}

TEST(HostCommandLine, AnEndlessScriptKeepsTheFramesGoingAndEndsWhenAsked) {
    // /dev/zero yields zero bytes without end and without a line break, so the host never gets a
    // complete command from it.
    auto host = ChildProcess::start(
        {.argv = {test::host_program(), "--plugin", "sampler", "--script", "/dev/zero"},
         .errors = ChildProcess::Stream::Pipe});
    // Its log comes once the start is over and the frames run.
    std::string errors;
    ASSERT_TRUE(test::wait_until([&] {
        std::array<char, 4096> block{};
        ::fcntl(host->errors().get(), F_SETFL, O_NONBLOCK);
        const ssize_t count = ::read(host->errors().get(), block.data(), block.size());
        // A read that finds nothing returns -1, which must become 0 before it serves as a length.
        errors.append(block.data(), std::max<ssize_t>(count, 0));
        return errors.find("Started sampler") != std::string::npos;
    }));
    host->signal(SIGTERM);
    // Ended by the frame loop, not cut short two seconds later.
    EXPECT_EQ(host->wait_for(test::kPatience).value_or(ExitStatus{}).code, 0);
}

TEST(HostCommandLine, ASignalEndsAHostWhoseFramesAPluginHolds) {
    for (const int signal : {SIGINT, SIGTERM}) {
        HostProcess host({{"sampler"}});
        ASSERT_TRUE(host.run({"action", "sampler.stall"}));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Within its two seconds, and not after the plugin's minute.
        EXPECT_EQ(host.end_with(signal).code, 128 + signal);
    }
}

}  // namespace
}  // namespace tindral
