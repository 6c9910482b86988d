/*
 * Turns log messages into lines for a terminal, a plain text file or a JSON file. The console and
 * text formats share one prefix builder and differ in the paint function passed to it, while JSON
 * builds its own line from the same message. One file sink class serves both file formats through
 * a function pointer. Nothing here locks, since the logger hands over one message at a time.
 */
#include "debug/log_sinks.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/c_ptr.hpp"
#include "base/enum_table.hpp"
#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::debug {
namespace {

constexpr int kGrey = 90;

/// Gives a text one of the terminal's colours, or leaves it as it is.
using Paint = std::string (*)(int colour, const std::string& text);

std::string with_colour(int colour, const std::string& text) {
    return sdk::format("\x1b[%dm", colour) + text + "\x1b[0m";
}

std::string without_colour(int, const std::string& text) {
    return text;
}

int severity_colour(LogSeverity severity) {
    // In the order of LogSeverity, from Trace to Fatal. The fallback 0 is the terminal's reset
    // code, so an unknown severity prints uncoloured.
    constexpr std::array kColours{kGrey, 36, 32, 33, 31, 91};
    return row_for(kColours, severity, 0);
}

std::string clock_text(std::int64_t time_ms) {
    const std::time_t seconds = time_ms / 1000;
    std::tm local{};
    // The _r form fills the caller's own struct instead of a static buffer shared with other
    // threads.
    localtime_r(&seconds, &local);
    return sdk::format("%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                       static_cast<int>(time_ms % 1000));
}

/// A scenario is worth naming only together with one of its steps.
bool names_scenario(const LogContextData& context) {
    return context.step >= 0 && !context.scenario.empty();
}

// Fields that are not set leave no trace. A Gl warning in frame 7 with nothing else set gives
// "[14:05:09.250][frame=7][GL][WARN ]" when unpainted.
std::string prefix(const LogMessage& message, Paint paint) {
    const LogContextData& context = message.context;
    std::string text;
    const auto add = [&](bool present, const std::string& part) {
        text += present ? paint(kGrey, "[" + part + "]") : "";
    };
    add(true, clock_text(message.time_ms));
    add(context.frame >= 0, "frame=" + std::to_string(context.frame));
    add(context.pane >= 0, "pane=" + std::to_string(context.pane));
    add(!context.window.empty(), "win=" + std::string(context.window));
    add(context.step >= 0, "step=" + std::to_string(context.step));
    add(names_scenario(context), std::string(context.scenario));
    return text + "[" + category_name(message.category) + "][" +
           paint(severity_colour(message.severity), severity_name(message.severity)) + "]";
}

std::string console_line(const LogMessage& message) {
    // The limit of 511 bytes is for the prefix alone and counts its colour codes; the text follows
    // in full.
    return prefix(message, with_colour).substr(0, 511) + " " + std::string(message.text) + "\n";
}

std::string text_line(const LogMessage& message) {
    return prefix(message, without_colour) + " " + std::string(message.text) + "\n";
}

std::string json_escape(std::string_view text, std::size_t max_bytes) {
    // Cutting before escaping means the cut cannot fall inside an escape sequence, and that the
    // limit counts unescaped bytes.
    return dump_json(sdk::cut_utf8(text, max_bytes));
}

std::string json_line(const LogMessage& message) {
    const LogContextData& context = message.context;
    std::string line = "{\"ts\":" + std::to_string(message.time_ms);
    const auto add = [&](bool present, const char* key, const std::string& value) {
        // The leading comma is right for each field added here, because "ts" has already opened
        // the object.
        line += present ? sdk::format(",\"%s\":", key) + value : "";
    };
    add(true, "sev", dump_json(severity_name(message.severity)));
    add(true, "cat", dump_json(category_name(message.category)));
    add(true, "tid", std::to_string(message.thread_hash));
    // `log` has already cut its text to 2047 bytes, so this limit only matters for longer texts
    // that come through `emit`.
    add(true, "msg", json_escape(message.text, 4095));
    // The value is built even when the field is left out, so a null file name has to become an
    // empty text first.
    add(message.file != nullptr, "file", json_escape(sdk::or_empty(message.file), 511));
    add(message.file != nullptr, "line", std::to_string(message.line));
    add(context.frame >= 0, "frame", std::to_string(context.frame));
    add(context.pane >= 0, "pane", std::to_string(context.pane));
    add(!context.window.empty(), "window", json_escape(context.window, 255));
    add(context.step >= 0, "step", std::to_string(context.step));
    add(names_scenario(context), "scenario", json_escape(context.scenario, 255));
    return line + "}\n";
}

class ConsoleSink final : public LogSink {
public:
    void write(const LogMessage& message) override {
        std::fputs(console_line(message).c_str(), stderr);
    }
    void flush() override { std::fflush(stderr); }
};

class FileSink final : public LogSink {
public:
    using Format = std::string (*)(const LogMessage&);

    FileSink(const std::filesystem::path& path, Format format) : format_(format) {
        std::error_code ignored;
        // With an error code the call does not throw. A bare file name has an empty parent and
        // needs no folder, and a folder that is really missing shows when the open below fails.
        std::filesystem::create_directories(path.parent_path(), ignored);
        // "w" empties an existing file, and "e" closes the descriptor on exec, so that started
        // programs do not inherit it.
        file_.reset(std::fopen(path.c_str(), "we"));
    }

    void write(const LogMessage& message) override {
        // The file is null when it could not be opened; messages are then dropped without an
        // error.
        if (file_) {
            std::fputs(format_(message).c_str(), file_.get());
        }
    }

    void flush() override {
        if (file_) {
            std::fflush(file_.get());
        }
    }

private:
    Format format_;
    CPtr<std::FILE, std::fclose> file_;
};

}  // namespace

std::unique_ptr<LogSink> make_console_sink() {
    return std::make_unique<ConsoleSink>();
}

std::unique_ptr<LogSink> make_file_sink(const std::string& path) {
    return std::make_unique<FileSink>(path, text_line);
}

std::unique_ptr<LogSink> make_json_sink(const std::string& path) {
    return std::make_unique<FileSink>(path, json_line);
}

}  // namespace tindral::debug
