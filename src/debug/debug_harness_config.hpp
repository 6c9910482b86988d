#pragma once

#include <cstdint>
#include <string>

namespace tindral::debug {

struct DebugHarnessConfig {
    bool debug_log = true;
    std::string debug_log_file;
    std::string debug_log_json;
    std::string debug_log_categories;

    bool gl_sentinel = false;
    bool gl_sentinel_aggressive = false;
    bool gl_sentinel_abort = false;
    bool gl_sentinel_log_context_switches = false;
    bool gl_sentinel_validate_critical_after_each_frame = false;

    bool gl_scenarios_enabled = false;
    std::string gl_scenario;
    std::string gl_suite;
    std::int32_t gl_scenario_repeat = 1;
    std::int64_t gl_stress_seed = 0;
    std::int32_t gl_stress_ops = 0;

    bool checkpoints = false;
    std::string checkpoints_only;
    bool checkpoints_escalate = false;
    bool checkpoints_abort_on_fatal = false;

    std::uint32_t gl_ledger_depth = 256;
    std::string gl_failure_dir;

    bool operator==(const DebugHarnessConfig&) const = default;
};

/// Passes over arguments that it does not know. "--debug-overlay=" goes to `overlay_state`.
DebugHarnessConfig parse_debug_flags(int argc, const char* const* argv);

const DebugHarnessConfig& harness_config();

/// The configuration is read without a lock, so set it before other threads use the harness.
void set_harness_config(DebugHarnessConfig config);

/// Adds the console sink and the configured files to the logger, and sets its categories.
void init_logger_from_config(const DebugHarnessConfig& config);

}  // namespace tindral::debug
