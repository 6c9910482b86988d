/*
 * Filters, formats and hands out log messages to a list of sinks. A message takes its time, thread
 * and the thread's current context in `emit`, and then goes to the sinks in the order they were
 * added, under one mutex. The context lives in thread-local storage that scopes overlay and
 * restore, so reading it needs no lock. The severity and category filters are atomics, checked
 * before any formatting.
 */
#include "debug/logger.hpp"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "base/enum_table.hpp"
#include "debug/comma_list.hpp"

namespace tindral::debug {
namespace {

// In the order of LogCategory. The index is also the category's bit in the enabled mask, so a
// changed order would make a list enable the wrong categories.
constexpr std::array<const char*, kLogCategoryCount> kCategoryNames{
    "CORE", "WINDOW", "CTX",    "PLUGIN", "PANE",     "LAYOUT",
    "GL",   "CANVAS", "CHROME", "MEDIA",  "SCENARIO", "ASSERT"};

thread_local LogContextData t_log_context;

}  // namespace

const char* severity_name(LogSeverity severity) {
    constexpr std::array kNames{"TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL"};
    return row_for(kNames, severity, "?????");
}

const char* category_name(LogCategory category) {
    return row_for(kCategoryNames, category, "?");
}

LogContextData current_log_context() {
    return t_log_context;
}

ScopedLogContext::ScopedLogContext(const LogContextData& overrides) : saved_(t_log_context) {
    // An unset field inherits the outer value, so a scope can replace a field but not clear it.
    // Inside a scope with frame 7, overrides with only step 2 give frame 7 and step 2.
    t_log_context = {
        .frame = overrides.frame >= 0 ? overrides.frame : saved_.frame,
        .step = overrides.step >= 0 ? overrides.step : saved_.step,
        .scenario = !overrides.scenario.empty() ? overrides.scenario : saved_.scenario,
        .window = !overrides.window.empty() ? overrides.window : saved_.window,
        .pane = overrides.pane >= 0 ? overrides.pane : saved_.pane,
    };
}

ScopedLogContext::~ScopedLogContext() {
    // Puts back the whole earlier context, so scopes on one thread must end in the reverse order
    // of their start.
    t_log_context = saved_;
}

std::int64_t wall_clock_ms() {
    return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

std::uint64_t current_thread_hash() {
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

TindralLogger& TindralLogger::instance() {
    static TindralLogger logger;
    return logger;
}

void TindralLogger::add_sink(std::unique_ptr<LogSink> sink) {
    const std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void TindralLogger::flush_all() {
    const std::lock_guard lock(mutex_);
    for (const auto& sink : sinks_) {
        sink->flush();
    }
}

void TindralLogger::set_categories_from_string(std::string_view list) {
    unsigned enabled = 0;
    for (std::size_t index = 0; index < kCategoryNames.size(); ++index) {
        enabled |= comma_list_has(list, kCategoryNames[index]) ? 1U << index : 0;
    }
    // The mask is built aside and stored once, so other threads never see a half-read list.
    enabled_categories_ = enabled;
}

void TindralLogger::log(LogSeverity severity, LogCategory category, const char* file, int line,
                        const char* format, ...) {
    std::array<char, 2048> text;
    std::va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long text and still ends it with a null byte. Formatting into a local
    // buffer keeps this work outside the lock.
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    emit(severity, category, file, line, text.data());
}

void TindralLogger::emit(LogSeverity severity, LogCategory category, const char* file, int line,
                         const char* text) {
    // The time is taken before the lock, so messages from two threads can reach the sinks slightly
    // out of time order. `text` must not be null, since it becomes a string_view.
    const LogMessage message{.severity = severity,
                             .category = category,
                             .file = file,
                             .line = line,
                             .thread_hash = current_thread_hash(),
                             .time_ms = wall_clock_ms(),
                             .context = t_log_context,
                             .text = text};
    const std::lock_guard lock(mutex_);
    for (const auto& sink : sinks_) {
        // The mutex is held and is not recursive, so a sink must not log or call `flush_all` from
        // here.
        sink->write(message);
    }
}

}  // namespace tindral::debug
