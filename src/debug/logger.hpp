// The debug harness's logger. It has no sinks, and so no effect, until someone adds them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tindral::debug {

/// `Fatal` is a severity like the others: logging it ends nothing.
enum class LogSeverity : std::uint8_t { Trace, Debug, Info, Warn, Error, Fatal };

enum class LogCategory : std::uint8_t {
    Core,
    Window,
    Ctx,
    Plugin,
    Pane,
    Layout,
    Gl,
    Canvas,
    Chrome,
    Media,
    Scenario,
    Assert,
};

inline constexpr std::size_t kLogCategoryCount = 12;

/// Always five characters.
const char* severity_name(LogSeverity severity);
const char* category_name(LogCategory category);

/// Where in a run a message arose. A negative number and an empty text mean none. Whoever sets a
/// text keeps it alive.
struct LogContextData {
    std::int32_t frame = -1;
    std::int32_t step = -1;
    std::string_view scenario;
    std::string_view window;
    std::int32_t pane = -1;
};

/// The calling thread's.
LogContextData current_log_context();

/// Lays the fields that `overrides` sets over this thread's context, for a scope.
class ScopedLogContext {
public:
    explicit ScopedLogContext(const LogContextData& overrides);
    ScopedLogContext(const ScopedLogContext&) = delete;
    ScopedLogContext& operator=(const ScopedLogContext&) = delete;
    ~ScopedLogContext();

private:
    LogContextData saved_;
};

std::int64_t wall_clock_ms();
std::uint64_t current_thread_hash();

/// Valid, with all that it points to, during one call of `LogSink::write`.
struct LogMessage {
    LogSeverity severity = LogSeverity::Info;
    LogCategory category = LogCategory::Core;
    const char* file = nullptr;  ///< may be null
    std::int32_t line = 0;
    std::uint64_t thread_hash = 0;
    std::int64_t time_ms = 0;
    LogContextData context;
    std::string_view text;
};

/// The logger calls its sinks one message at a time, so they need no lock.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogMessage& message) = 0;
    virtual void flush() = 0;
};

/// Any thread may call any operation. `log` and `emit` do not filter: TINDRAL_LOG asks `should_log`
/// first, so that an unwanted message costs no formatting.
class TindralLogger {
public:
    /// Starts with every category enabled, at the minimum severity `Info`.
    TindralLogger() { enable_all_categories(); }

    /// The one of this library.
    static TindralLogger& instance();

    void add_sink(std::unique_ptr<LogSink> sink);
    void flush_all();

    void set_min_severity(LogSeverity severity) { min_severity_ = severity; }
    void enable_category(LogCategory category) { enabled_categories_ |= bit(category); }
    void disable_category(LogCategory category) { enabled_categories_ &= ~bit(category); }
    void enable_all_categories() { enabled_categories_ = ~0U; }
    /// Enables exactly the categories that a comma list names.
    void set_categories_from_string(std::string_view list);

    bool is_category_enabled(LogCategory category) const {
        return (enabled_categories_ & bit(category)) != 0;
    }
    bool should_log(LogSeverity severity, LogCategory category) const {
        return severity >= min_severity_ && is_category_enabled(category);
    }

    /// The text is cut to 2047 bytes.
    [[gnu::format(printf, 6, 7)]] void log(LogSeverity severity, LogCategory category,
                                           const char* file, int line, const char* format, ...);
    void emit(LogSeverity severity, LogCategory category, const char* file, int line,
              const char* text);

private:
    static unsigned bit(LogCategory category) {
        const auto index = static_cast<unsigned>(category);
        return index < kLogCategoryCount ? 1U << index : 0;
    }

    std::atomic<LogSeverity> min_severity_ = LogSeverity::Info;
    std::atomic<unsigned> enabled_categories_;
    std::mutex mutex_;  // the innermost lock of the harness
    std::vector<std::unique_ptr<LogSink>> sinks_;
};

}  // namespace tindral::debug

/// TINDRAL_LOG(Warn, Gl, "lost %d textures", count);
#define TINDRAL_LOG(severity, category, ...)                                              \
    do {                                                                                  \
        using ::tindral::debug::LogCategory, ::tindral::debug::LogSeverity;               \
        auto& logger_ = ::tindral::debug::TindralLogger::instance();                      \
        if (logger_.should_log(LogSeverity::severity, LogCategory::category)) {           \
            logger_.log(LogSeverity::severity, LogCategory::category, __FILE__, __LINE__, \
                        __VA_ARGS__);                                                     \
        }                                                                                 \
    } while (false)
