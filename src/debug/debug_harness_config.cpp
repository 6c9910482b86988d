/*
 * Turns command-line flags into a `DebugHarnessConfig`, holds the one in force, and sets up the
 * logger's sinks from a given one. Parsing looks each argument up in `kFlags`, sets the switches
 * that the row names and then runs its setter. The parsed result takes effect only when it is
 * passed to `set_harness_config`; the overlay flags are the exception, as they go straight to
 * `parse_overlay_flags`.
 */
#include "debug/debug_harness_config.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "base/files.hpp"
#include "debug/context_ledger.hpp"
#include "debug/debug_overlay_state.hpp"
#include "debug/log_sinks.hpp"

namespace tindral::debug {
namespace {

using Config = DebugHarnessConfig;

// `harness_config` returns a reference to this object and `set_harness_config` assigns to it in
// place, so a reference taken earlier shows the new values.
Config g_config;

/// Empty without a HOME.
std::string default_log_path(const char* name) {
    const auto folder = user_config_dir();
    return folder ? (*folder / "logs" / name).string() : "";
}

std::int32_t positive_or(const char* text, std::int32_t fallback) {
    // strtoll stops at the first character that is no digit, so "12x" gives 12, while "abc" gives
    // 0 and thus the fallback, as "-3" does.
    const auto number = static_cast<std::int32_t>(std::strtoll(text, nullptr, 10));
    return number > 0 ? number : fallback;
}

// The field is a template argument, so each instance is a plain function that fits `Flag::apply`.
template <std::string Config::*Field>
void set_text(Config& config, const char* value) {
    config.*Field = value;
}

void set_default_json_path(Config& config, const char*) {
    // Without a HOME there is no default path, and a path from an earlier `--debug-log-json=`
    // stays.
    if (std::string path = default_log_path("debug.jsonl"); !path.empty()) {
        config.debug_log_json = std::move(path);
    }
}

void set_repeat(Config& config, const char* value) {
    config.gl_scenario_repeat = positive_or(value, 1);
}

void set_seed(Config& config, const char* value) {
    // Unlike the counts, a seed may be zero or negative. Text without a number gives 0.
    config.gl_stress_seed = std::strtoll(value, nullptr, 10);
}

void set_stress_ops(Config& config, const char* value) {
    config.gl_stress_ops = positive_or(value, 20);
}

void set_default_stress_ops(Config& config, const char*) {
    config.gl_stress_ops = 50;
}

void set_ledger_depth(Config& config, const char* value) {
    // The fallback 0 is raised to the minimum like any small depth, so both "5" and "abc" give 16.
    // No negative number reaches the unsigned conversion.
    config.gl_ledger_depth =
        std::max<std::uint32_t>(positive_or(value, 0), ContextLedger::kMinCapacity);
}

void set_overlays(Config&, const char* value) {
    parse_overlay_flags(value);
}

struct Flag {
    std::string_view name;  ///< one that ends in "=" has a value
    // Slots that a row leaves out are null, and `apply_argument` skips them. A new flag that needs
    // more than three switches needs a larger array.
    std::array<bool Config::*, 3> turns_on;
    void (*apply)(Config& config, const char* value) = nullptr;

    bool matches(std::string_view argument) const {
        // A name without "=" must match in full, so `--gl-stress` does not catch
        // `--gl-stress-ops=30`, and rows that share a beginning may stand in either order.
        return name.ends_with('=') ? argument.starts_with(name) : argument == name;
    }
};

constexpr Flag kFlags[] = {
    {"--debug-log", {&Config::debug_log}},
    {"--debug-log-file=", {}, set_text<&Config::debug_log_file>},
    {"--debug-log-json=", {}, set_text<&Config::debug_log_json>},
    {"--debug-log-json", {}, set_default_json_path},
    {"--debug-log-categories=", {}, set_text<&Config::debug_log_categories>},
    {"--gl-sentinel", {&Config::gl_sentinel}},
    {"--gl-sentinel-aggressive",
     {&Config::gl_sentinel, &Config::gl_sentinel_aggressive, &Config::checkpoints}},
    {"--gl-sentinel-abort", {&Config::gl_sentinel, &Config::gl_sentinel_abort}},
    {"--gl-sentinel-log-context-switches",
     {&Config::gl_sentinel, &Config::gl_sentinel_log_context_switches}},
    {"--gl-sentinel-validate-critical-after-each-frame",
     {&Config::gl_sentinel, &Config::gl_sentinel_validate_critical_after_each_frame}},
    {"--gl-scenario=", {&Config::gl_scenarios_enabled}, set_text<&Config::gl_scenario>},
    {"--gl-suite=", {&Config::gl_scenarios_enabled}, set_text<&Config::gl_suite>},
    {"--gl-scenario-repeat=", {}, set_repeat},
    {"--gl-stress-seed=", {}, set_seed},
    {"--gl-stress-ops=", {&Config::gl_scenarios_enabled}, set_stress_ops},
    {"--gl-stress", {&Config::gl_scenarios_enabled}, set_default_stress_ops},
    {"--checkpoints", {&Config::checkpoints}},
    {"--checkpoints-only=", {&Config::checkpoints}, set_text<&Config::checkpoints_only>},
    {"--checkpoints-escalate", {&Config::checkpoints, &Config::checkpoints_escalate}},
    {"--checkpoints-abort-on-fatal", {&Config::checkpoints, &Config::checkpoints_abort_on_fatal}},
    {"--gl-ledger-depth=", {}, set_ledger_depth},
    {"--debug-overlay=", {}, set_overlays},
    {"--gl-failure-dir=", {}, set_text<&Config::gl_failure_dir>},
};

void apply_argument(Config& config, const char* argument) {
    const auto* flag = std::ranges::find_if(kFlags, [&](auto& f) { return f.matches(argument); });
    // Unknown arguments are passed over without a message.
    if (flag == std::end(kFlags)) {
        return;
    }
    for (const auto field : flag->turns_on) {
        if (field != nullptr) {
            config.*field = true;
        }
    }
    if (flag->apply != nullptr) {
        // Skips the name with its "=", so `--gl-stress-ops=30` hands on "30". A flag without a
        // value hands on an empty string. Arguments apply in turn, so a later `--gl-stress` sets
        // the 30 to 50.
        flag->apply(config, argument + flag->name.size());
    }
}

}  // namespace

DebugHarnessConfig parse_debug_flags(int argc, const char* const* argv) {
    Config config;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        apply_argument(config, argv[i]);
    }
    return config;
}

const DebugHarnessConfig& harness_config() {
    return g_config;
}

void set_harness_config(DebugHarnessConfig config) {
    g_config = std::move(config);
}

void init_logger_from_config(const DebugHarnessConfig& config) {
    TindralLogger& logger = TindralLogger::instance();
    logger.add_sink(make_console_sink());
    // The text log needs no flag: it goes to the default folder unless a file was named, and is
    // left out only when there is no HOME either. The JSON log is written only when a path was
    // set.
    const std::string text_file =
        !config.debug_log_file.empty() ? config.debug_log_file : default_log_path("tindral.log");
    if (!text_file.empty()) {
        logger.add_sink(make_file_sink(text_file));
    }
    if (!config.debug_log_json.empty()) {
        logger.add_sink(make_json_sink(config.debug_log_json));
    }
    if (!config.debug_log_categories.empty()) {
        logger.set_categories_from_string(config.debug_log_categories);
    }
}

}  // namespace tindral::debug
