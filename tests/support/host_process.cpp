/*
 * Drives a host process through pipes: a command goes out as one line of JSON, and the next line
 * that comes back is its reply. Commands, dumps and screenshots all pass through `send_line`,
 * which waits for the reply before it returns, so at most one command is under way. The ways of
 * ending the host meet in `await_end`, which also tells the destructor that nothing is left to
 * quit.
 */
#include "support/host_process.hpp"

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/files.hpp"

namespace tindral::test {
namespace {

ChildProcess start_host(const HostProcess::Options& options) {
    // A host that has crashed must fail the test, not end it.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv{host_program(), "--script", "-"};
    for (const std::string& plugin : options.plugins) {
        argv.insert(argv.end(), {"--plugin", plugin});
    }
    // Errors are inherited rather than piped, so that they appear in the test's own output and
    // never mix with the replies.
    return *ChildProcess::start({.argv = argv,
                                 .environment = options.environment,
                                 .input = ChildProcess::Stream::Pipe,
                                 .output = ChildProcess::Stream::Pipe,
                                 .errors = ChildProcess::Stream::Inherit});
}

// Adds a widget before its children, which gives reading order. It goes on below a match, so a
// wanted widget inside another wanted one is found too.
void collect(const Json& widget, const std::function<bool(const Json&)>& wanted,
             std::vector<Json>& found) {
    if (wanted(widget)) {
        found.push_back(widget);
    }
    for (const Json& child : array_member(widget, "children")) {
        collect(child, wanted, found);
    }
}

}  // namespace

double HostProcess::cpu_seconds() const {
    std::ifstream file("/proc/" + std::to_string(pid()) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), {}};
    // The fields behind the program's name, which may hold spaces, from the state on.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    const std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
    const auto user_time = 11;
    const auto system_time = 12;
    // Both fields count clock ticks, so at 100 ticks a second, 150 of user time and 50 of system
    // time make 2 seconds.
    return (std::stod(fields.at(user_time)) + std::stod(fields.at(system_time))) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::filesystem::path host_program() {
    return build_dir() / "bin" / "tindral-host";
}

// `child_` is declared before `replies_`, so the process has been started by the time its output
// is moved into the reader.
HostProcess::HostProcess(const Options& options)
    // A dump holds every notice and log line.
    : child_(start_host(options)), replies_(std::move(child_.output()), kNoSizeLimit) {}

HostProcess::~HostProcess() {
    // A test that has ended the host itself judges the status itself; only a host nobody has ended
    // is quit and checked here.
    if (!ended_) {
        const ExitStatus status = quit();
        EXPECT_TRUE(status.succeeded())
            << "the host ended with code " << status.code << ", signal " << status.signal;
    }
}

Json HostProcess::send_line(const std::string& line) {
    write_all(child_.input(), line + '\n');
    std::optional<std::string> reply;
    // Twice the patience, because `wait_for` lets the host itself wait for kPatience before it
    // replies: 60 seconds here against 30 there. The end of the output stops the wait early, so a
    // crashed host does not cost the full minute.
    std::ignore =
        wait_until([&] { return (reply = replies_.next()) || replies_.ended(); }, 2 * kPatience);
    return parse_json(reply.value_or("")).value_or(Json());
}

testing::AssertionResult HostProcess::run(const Json::array_t& command) {
    const Json reply = send_line(dump_json(command));
    return testing::AssertionResult(member_or(reply, "ok", false)) << dump_json(reply);
}

testing::AssertionResult HostProcess::wait_for(const std::string& text) {
    // The host does the waiting, within this one command, whereas `comes_to_show` asks for a new
    // dump at each try.
    testing::AssertionResult seen = run({"wait_for", text, kPatience.count()});
    return seen ? seen : seen << "\nshown: " << dump_json(array_member(dump(), "panels"));
}

Json HostProcess::dump() {
    return send_line(R"(["dump"])");
}

bool HostProcess::shows(const std::string& text) {
    // The text is escaped as it would be in the dump, then loses its outer quotes so that it also
    // matches inside a longer string. For example, say "hi" is looked for as say \"hi\".
    const std::string quoted = dump_json(text);
    return dump_json(array_member(dump(), "panels")).find(quoted.substr(1, quoted.size() - 2)) !=
           std::string::npos;
}

testing::AssertionResult HostProcess::comes_to_show(const std::string& text) {
    if (wait_until([&] { return shows(text); })) {
        return testing::AssertionSuccess();
    }
    // This is a fresh dump, so it may differ a little from the last one that was searched.
    return testing::AssertionFailure() << text << " is not in " << dump_json(dump()["panels"]);
}

Image HostProcess::screenshot() {
    const TempDir dir;
    const std::string path = dir / "screenshot.png";
    EXPECT_TRUE(run({"screenshot", path}));
    // The file has to be read before `dir` goes out of scope and removes it.
    return *decode_image(read_file(path).value_or(""), {ImageFormat::Png}, INT32_MAX);
}

ExitStatus HostProcess::quit() {
    run({"quit"});
    return await_end();
}

ExitStatus HostProcess::end_with(int signal) {
    child_.signal(signal);
    return await_end();
}

ExitStatus HostProcess::wait_for_end() {
    return await_end();
}

ExitStatus HostProcess::await_end() {
    // Set before waiting, so that the destructor sends no second quit even if the host does not
    // end in time. In that case the caller gets a default ExitStatus.
    ended_ = true;
    return child_.wait_for(kPatience).value_or(ExitStatus{});
}

std::vector<Json> find_widgets(const Json& dump, const std::function<bool(const Json&)>& wanted) {
    std::vector<Json> found;
    for (const Json& panel : array_member(dump, "panels")) {
        collect(object_member(panel, "root"), wanted, found);
    }
    return found;
}

}  // namespace tindral::test
