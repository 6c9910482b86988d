/*
 * Runs script commands against the host, reading one JSON array per line and writing one JSON
 * object per reply. Script::step first asks the pending reply, if there is one, and reads on only
 * after that has answered, so replies keep the order of the commands. start_command checks a line
 * against kCommands and calls its handler, which acts at once or leaves the work to the
 * PendingReply it returns. That reply is first asked in a later step, so a command's answer comes
 * at least one step after its start.
 */
#include "host/script/script.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/files.hpp"
#include "host/script/dump.hpp"
#include "host/script/scripted_user.hpp"
#include "sdk/text.hpp"

namespace tindral::host {
namespace {

/// A command line whose arguments are known to have the right types.
struct Call {
    // These references outlive no one's care but the caller's: a reply that captures a Call copies
    // the line, yet still refers to the same core and screen, which must exist until it has
    // answered.
    HostCore& core;
    Screen& screen;
    Json line;

    ScriptedUser user() const { return ScriptedUser(core); }
    // Arguments start at line[1], because line[0] is the command's name. The conversion relies on
    // arguments_fit having accepted the line.
    std::string text(std::size_t index) const { return line[index + 1]; }
    double number(std::size_t index) const { return line[index + 1]; }
};

ScriptReply success(const Json& members = Json::object()) {
    const std::string rest = dump_json(members);
    // Splices the members in after "ok": {"frame":3} loses its opening brace and becomes
    // {"ok":true,"frame":3}. Without members there would be a stray comma, hence the separate
    // case.
    return {true, members.empty() ? R"({"ok":true})" : R"({"ok":true,)" + rest.substr(1)};
}

ScriptReply failure(const std::string& error) {
    return {false, R"({"ok":false,"error":)" + dump_json(error) + "}"};
}

PendingReply answer(const ScriptReply& reply) {
    return [reply] { return reply; };
}

/// For a command whose first argument names what it acts on.
PendingReply found(bool done, const char* what, const Call& call) {
    // The argument is written as JSON, so a text appears in quotes and a number bare, as in: no
    // slider 7.
    return answer(done ? success()
                       : failure(sdk::format("no %s %s", what, dump_json(call.line[1]).c_str())));
}

/// Tells whether that many seconds have passed since now.
auto timer(double seconds) {
    using Clock = std::chrono::steady_clock;
    // The start is captured when the timer is made, so the time counts from the start of the
    // command. The steady clock keeps a change of the system time from shortening or stretching
    // the wait.
    return [seconds, start = Clock::now()] {
        return std::chrono::duration<double>(Clock::now() - start).count() >= seconds;
    };
}

PendingReply press_key(const Call& call) {
    const std::optional<KeyEvent> key = parse_keys(call.text(0));
    if (!key) {
        return found(false, "key", call);
    }
    call.screen.press(*key);
    // The answer waits until the queue is empty, so the next command does not start while the key
    // is still queued. Only the screen is captured, since the key has already been handed over.
    return [&screen = call.screen] {
        return screen.has_queued_input() ? std::nullopt : std::optional(success());
    };
}

PendingReply slide(const Call& call) {
    const auto index = narrow<std::size_t>(call.number(0));
    const auto value = narrow<float>(call.number(1));
    // If either number does not survive narrowing, no slider is touched and the reply is the same
    // as for a missing slider.
    return found(index && value && call.user().slide(*index, *value), "slider", call);
}

PendingReply set_clipboard(const Call& call) {
    call.core.services.desktop->set_clipboard(call.text(0));
    return answer(success());
}

PendingReply wait(const Call& call) {
    return
        [over = timer(call.number(0))] { return over() ? std::optional(success()) : std::nullopt; };
}

PendingReply wait_for(const Call& call) {
    // The call is captured by value because the text is needed in later steps, when the line that
    // start_command parsed is gone.
    return [call, over = timer(call.number(1))]() -> std::optional<ScriptReply> {
        const std::string text = call.text(0);
        // Looking comes before the clock, so a wait of 0 seconds still gets one look, and a text
        // that appears just as time runs out counts as found. Notices and log entries from before
        // the command count too.
        if (call.user().sees(text) || call.core.notices.contains(text) ||
            call.core.log.contains(text)) {
            return success();
        }
        if (over()) {
            return failure("timed out waiting for " + dump_json(text));
        }
        return std::nullopt;
    };
}

std::string encoded_png(const Image& image) {
    std::string png;
    // The library hands over the file in pieces through a plain function pointer, so the lambda
    // captures nothing and gets the string through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    stbi_write_png_to_func(append, &png, image.width, image.height, Image::kChannels,
                           image.pixels.data(), 0);
    return png;
}

/// Only a regular file is replaced, so that a pipe cannot hold the frames and a device stays.
std::optional<std::string> write_png(const std::string& path, const Image& image) {
    std::error_code error;
    // Links are followed, so a link to a device is treated as the device. A path that does not
    // exist yet passes the test below and is created.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return "cannot write " + path + ": it is not a regular file";
    }
    if (!replace_file(path, encoded_png(image))) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

PendingReply screenshot(const Call& call) {
    // The picture is taken when the reply is asked for, not when the command starts, so it comes
    // from a later frame.
    return [call] {
        const std::optional<std::string> problem = write_png(call.text(0), call.screen.capture());
        return problem ? failure(*problem) : success();
    };
}

PendingReply quit(const Call& /*call*/) {
    ScriptReply reply = success();
    reply.quit = true;
    return answer(reply);
}

struct Command {
    std::string_view name;
    std::string_view arguments;  ///< a letter for each: t for a text, n for a number
    PendingReply (*start)(const Call& call);
};

// clang-format off
constexpr Command kCommands[] = {
    {"action", "t", [](const Call& c) { return found(c.core.actions.invoke(c.text(0)), "action", c); }},
    {"key", "t", press_key},
    {"click", "t", [](const Call& c) { return found(c.user().click(c.text(0)), "button or toggle", c); }},
    {"type", "tt", [](const Call& c) { return found(c.user().type(c.text(0), c.text(1)), "field", c); }},
    {"select", "t", [](const Call& c) { return found(c.user().select(c.text(0)), "row or option", c); }},
    {"activate", "t", [](const Call& c) { return found(c.user().activate(c.text(0)), "row", c); }},
    {"slide", "nn", slide},
    {"drop", "tt", [](const Call& c) { return found(c.user().drop(c.text(0), c.text(1)), "drop target", c); }},
    {"clipboard", "t", set_clipboard},
    {"close", "t", [](const Call& c) { return found(c.user().close(c.text(0)), "panel or dialog", c); }},
    {"wait", "n", wait},
    {"wait_for", "tn", wait_for},
    {"dump", "", [](const Call& c) -> PendingReply { return [&core = c.core] { return success(dump(core)); }; }},
    {"screenshot", "t", screenshot},
    {"quit", "", quit},
};
// clang-format on

bool arguments_fit(const Command& command, const Json& line) {
    // Comparing both ranges to their ends also rejects too few or too many arguments. Skipping the
    // name with begin() + 1 needs a line that is not empty, which start_command has checked.
    return std::equal(command.arguments.begin(), command.arguments.end(), line.begin() + 1,
                      line.end(), [](char wanted, const Json& given) {
                          return wanted == 't' ? given.is_string() : given.is_number();
                      });
}

// Spells out the form from the argument letters: "tn" for wait_for gives expected ["wait_for",
// TEXT, NUMBER].
std::string usage(const Command& command) {
    std::string form = "expected [\"" + std::string(command.name) + '"';
    for (const char argument : command.arguments) {
        form += argument == 't' ? ", TEXT" : ", NUMBER";
    }
    return form + ']';
}

PendingReply start_command(HostCore& core, Screen& screen, const std::string& text) {
    // Text that does not parse becomes null, which is no array, so it gets the same answer as JSON
    // of the wrong shape.
    const Json line = parse_json(text).value_or(Json());
    if (!line.is_array() || line.empty() || !line[0].is_string()) {
        return answer(failure("expected a JSON array that starts with a command"));
    }
    const auto* command = std::ranges::find(kCommands, line[0].get<std::string>(), &Command::name);
    if (command == std::end(kCommands)) {
        return answer(failure("no command " + dump_json(line[0])));
    }
    if (!arguments_fit(*command, line)) {
        return answer(failure(usage(*command)));
    }
    return command->start({core, screen, line});
}

}  // namespace

void Script::step() {
    if (pending_) {
        const std::optional<ScriptReply> reply = pending_();
        if (!reply) {
            return;
        }
        write_all(replies_, reply->line + '\n');
        // Once set, this stays set, so one failed command marks the whole run.
        any_failed_ |= !reply->ok;
        quitting_ = reply->quit;
        pending_ = nullptr;
    }
    // Blank lines leave pending_ empty and are passed over without a reply. The first other line
    // sets it and ends the loop, so a step starts at most one command; after a quit nothing more
    // is read.
    while (!quitting_ && !pending_) {
        const std::optional<std::string> line = commands_.next();
        if (!line) {
            return;
        }
        if (commands_.overlong()) {
            pending_ = answer(failure("the line is longer than 1 MiB"));
        } else if (!sdk::trim(*line).empty()) {
            pending_ = start_command(core_, screen_, *line);
        }
    }
}

}  // namespace tindral::host
