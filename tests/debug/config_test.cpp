/*
 * Checks how command line flags become a DebugHarnessConfig, an overlay selection and a logging
 * setup. The first test compares whole configs, so a flag that changes a field it should leave
 * alone fails too. The other two go through state shared by the process, the overlay selection and
 * the one logger, so they reset it first or undo their filter afterwards.
 */
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "debug/debug_harness_config.hpp"
#include "debug/debug_overlay_state.hpp"
#include "debug/logger.hpp"
#include "support/environment.hpp"

namespace tindral::debug {
namespace {

DebugHarnessConfig parse(std::vector<const char*> arguments) {
    // It looks like a flag on purpose: a parser that read argv[0] would turn checkpoints on, and
    // the first case expects an untouched config.
    arguments.insert(arguments.begin(), "--checkpoints");  // the program's name
    return parse_debug_flags(static_cast<int>(arguments.size()), arguments.data());
}

TEST(DebugFlags, SetTheirFieldsAndTheSwitchesTheyImply) {
    const test::ScopedEnv home("HOME", "/h");
    const std::pair<std::vector<const char*>, DebugHarnessConfig> cases[] = {
        {{"--other", "-gl-sentinel", "--gl-sentinel=1"}, {}},
        {{"--debug-log-json", "--debug-log-file=a=b"},
         {.debug_log_file = "a=b", .debug_log_json = "/h/.config/tindral/logs/debug.jsonl"}},
        {{"--gl-sentinel-aggressive"},
         {.gl_sentinel = true, .gl_sentinel_aggressive = true, .checkpoints = true}},
        {{"--gl-scenario-repeat=3", "--gl-stress-seed=-9000000000", "--gl-ledger-depth=1000"},
         {.gl_scenario_repeat = 3, .gl_stress_seed = -9'000'000'000, .gl_ledger_depth = 1000}},
        {{"--gl-scenario-repeat=-5", "--gl-ledger-depth=-1"}, {.gl_ledger_depth = 16}},
        {{"--gl-stress", "--gl-stress-ops=x"}, {.gl_scenarios_enabled = true, .gl_stress_ops = 20}},
        {{"--gl-stress-ops=7", "--gl-stress"}, {.gl_scenarios_enabled = true, .gl_stress_ops = 50}},
        {{"--checkpoints-only=draw"}, {.checkpoints = true, .checkpoints_only = "draw"}},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(parse(arguments), expected) << arguments.front();
    }

    const test::ScopedEnv no_home("HOME", std::nullopt);
    // Without HOME there is no default path to fall back on, so the bare flag leaves the earlier
    // value in place.
    EXPECT_EQ(parse({"--debug-log-json=mine", "--debug-log-json"}).debug_log_json, "mine");
}

TEST(DebugFlags, OverlayListsAddUpAndAllCountsOnlyAlone) {
    overlay_state() = {};
    // Within a list, "all" is ignored just like "nonsense", and the second flag adds to the first:
    // scissors from one, viewports from the other.
    parse({"--debug-overlay=all,scissors", "--debug-overlay=viewports, nonsense"});
    parse_overlay_flags(nullptr);
    EXPECT_EQ(overlay_state(), (DebugOverlayState{.viewports = true, .scissors = true}));

    parse_overlay_flags("all");
    EXPECT_EQ(overlay_state(), (DebugOverlayState{true, true, true, true, true, true, true}));
}

TEST(DebugFlags, EquipTheLogger) {
    const test::TempDir dir;
    const test::ScopedEnv home("HOME", dir.path());
    init_logger_from_config(parse({"--debug-log-json", "--debug-log-categories=PANE"}));
    TINDRAL_LOG(Info, Pane, "wanted");
    TINDRAL_LOG(Info, Core, "filtered");
    TindralLogger::instance().flush_all();
    // The logger outlives this test, and a category filter left behind would hide messages from
    // later ones.
    TindralLogger::instance().enable_all_categories();

    for (const char* name : {"tindral.log", "debug.jsonl"}) {
        const std::string log = read_file(dir / ".config/tindral/logs" / name).value_or("");
        EXPECT_THAT(log, testing::HasSubstr("wanted")) << name;
        EXPECT_THAT(log, testing::Not(testing::HasSubstr("filtered"))) << name;
    }
}

}  // namespace
}  // namespace tindral::debug
