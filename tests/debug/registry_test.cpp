/*
 * Checks the bookkeeping of GL objects, context switches and context names without any real GL
 * context. Made-up pointers stand for contexts and owners, and the tests compare the logged lines
 * as well as the returned values. The registry, the logger and the harness config are shared by
 * the process, so the fixture empties the first two before each test, and tests that change the
 * config or the severity set them back. The ledgers and the identity with a destroyed context are
 * mostly local objects.
 */
#include <gmock/gmock.h>

#include "debug/context_ledger.hpp"
#include "debug/debug_harness_config.hpp"
#include "debug/debug_identity.hpp"
#include "debug/gl_object_registry.hpp"
#include "debug/harness_log.hpp"

namespace tindral::debug {
namespace {

using test::take_harness_log;
using testing::ElementsAre;
using testing::FieldsAre;

// Invented addresses that serve only as identities. Their values reappear in the expected lines as
// 0xa, 0xb and 0xc.
void* const kFirst = reinterpret_cast<void*>(0xa);
void* const kSecond = reinterpret_cast<void*>(0xb);
void* const kOwner = reinterpret_cast<void*>(0xc);

class Harness : public testing::Test {
protected:
    Harness() {
        // Entries and messages left by an earlier test would otherwise upset the counts and the
        // exact lists of lines below.
        registry.clear();
        take_harness_log();
    }

    void create(std::uint32_t name, void* context = kFirst) {
        registry.register_create("view/tex", GlObjectType::Texture, name, kOwner, "View", context,
                                 __FILE__, __LINE__);
    }

    void release(std::uint32_t name, void* context = kFirst, const char* label = "view/tex") {
        registry.register_release(label, GlObjectType::Texture, name, context);
    }

    GlObjectRegistry& registry = GlObjectRegistry::instance();
};

TEST_F(Harness, AReleaseTakesTheNewestMatchAndWhatIsLeftIsReported) {
    create(1);
    create(1);
    // Two living entries match, as the same name was registered twice. A null context matches
    // either without a warning.
    release(1, nullptr);
    EXPECT_THAT(take_harness_log(), ElementsAre()) << "an unknown context is no wrong one";
    const auto entries = registry.find_by_gl_name(GlObjectType::Texture, 1);
    // Entries are listed oldest first, so the release has taken the second one.
    EXPECT_TRUE(entries.at(0).alive && !entries.at(1).alive);

    EXPECT_TRUE(registry.assert_empty_for_label_prefix("other"));
    EXPECT_FALSE(registry.assert_empty_for_label_prefix("view/"));
    EXPECT_FALSE(registry.assert_empty_for_owner(kOwner));
    registry.dump_alive();
    registry.dump_by_owner("View");
    EXPECT_THAT(
        take_harness_log(),
        ElementsAre(
            "registry: label prefix \"view/\" still has alive texture view/tex id=1 — expected "
            "empty",
            "registry: owner 0xc still has alive texture view/tex id=1 — expected empty",
            "=== GL Object Registry: 1 alive objects ===",
            "  texture view/tex id=1 ctx=0xa owner=View frame=-1",
            "=== GL Objects owned by View ===", "  [ALIVE] texture view/tex id=1 ctx=0xa",
            "  [RELEASED] texture view/tex id=1 ctx=0xa"));

    release(1);
    EXPECT_TRUE(registry.assert_empty_for_owner(kOwner));
    // Released entries stay in the books: the total is still 2 with nothing alive.
    EXPECT_EQ(registry.total_count(), 2U);
}

TEST_F(Harness, ReleasesThatAreUnknownOrInTheWrongContextAreCounted) {
    create(1);
    release(2);
    // The object is known but was created in the first context, so this is reported as a wrong
    // context and not as an unregistered release.
    release(1, kSecond);
    EXPECT_THAT(take_harness_log(),
                ElementsAre("registry: release for unregistered texture view/tex id=2 ctx=0xa",
                            "registry: WRONG CONTEXT release texture view/tex id=1 owner_ctx=0xa "
                            "cur_ctx=0xb owner=View"));
    // The statistics are kept by label, so the release of the unregistered name 2 is counted with
    // those of name 1.
    EXPECT_THAT(registry.label_stats(),
                ElementsAre(FieldsAre("view/tex", "View", GlObjectType::Texture, 1, 1, 1, 1)));

    create(3);
    release(3, kFirst, "another label");
    EXPECT_EQ(registry.alive_count(), 1U);
}

TEST_F(Harness, TheSentinelEndsTheProcessAfterTellingOfTheLastSwitches) {
    create(1);
    // EXPECT_DEATH runs this in a child process, so neither the abort nor the changed config
    // reaches the other tests. The logger is set up there because the pattern is matched against
    // what the child writes to stderr.
    const auto release_wrongly = [&] {
        init_logger_from_config({});
        set_harness_config({.gl_sentinel_abort = true});
        ContextLedger::instance().record(kFirst, kSecond, "detach", "src/pane.cpp", 9);
        release(1, kSecond);
    };
    EXPECT_DEATH(release_wrongly(), "0xa->0xb reason=\"detach\" pane.cpp:9");
}

TEST_F(Harness, TheLedgerKeepsTheNewestSwitches) {
    ContextLedger ledger;
    for (int line = 1; line <= 300; ++line) {
        ledger.record(kFirst, kSecond, "draw", nullptr, line);
    }
    std::vector<ContextSwitchEntry> entries(1000);
    EXPECT_EQ(ledger.recent(entries), 256U);
    EXPECT_EQ(entries[0].line, 300);
    EXPECT_EQ(entries[255].line, 45);

    // A capacity of 4 is raised to 16. The change also empties the ledger: the dump asks for 3
    // switches and finds just the 2 recorded afterwards.
    ledger.set_capacity(4);
    ledger.record(kFirst, kFirst, "old", "plain.cpp", 1);
    ledger.record(kFirst, kSecond, "new", nullptr, 2);
    ledger.dump_recent(3);
    EXPECT_THAT(take_harness_log(),
                ElementsAre("=== Context ledger: last 2 switches (capacity=16) ===",
                            "  [-0] frame=-1 0xa->0xb reason=\"new\" ?:2",
                            "  [-1] frame=-1 0xa->0xa reason=\"old\" plain.cpp:1"));
}

TEST_F(Harness, RealSwitchesAreLoggedByNameWhenAskedFor) {
    DebugIdentity::instance().register_context(kFirst, "main");
    TindralLogger::instance().set_min_severity(LogSeverity::Debug);
    ContextLedger ledger;
    ledger.record(kFirst, kSecond, "not asked for", nullptr, 0);
    set_harness_config({.gl_sentinel = true, .gl_sentinel_log_context_switches = true});
    // Going from a context to itself is recorded but not logged as a switch, so only the next call
    // yields a line.
    ledger.record(kFirst, kFirst, "no switch", nullptr, 0);
    ledger.record(kFirst, kSecond, "draw", nullptr, 0);
    set_harness_config({});
    TindralLogger::instance().set_min_severity(LogSeverity::Info);
    EXPECT_THAT(take_harness_log(),
                ElementsAre("context switch main (0xa) -> (0xb) reason=\"draw\""));
}

TEST_F(Harness, DestroyingAContextMarksItAndWarnsOfItsLivingObjects) {
    DebugIdentity identity;
    identity.register_context(kFirst, "main");
    // The identity is local but asks the shared registry for living objects. Of the three, number
    // 2 is released and number 3 belongs to the other context, which leaves 1 to warn about.
    create(1);
    create(2);
    create(3, kSecond);
    release(2);
    identity.destroy_context(kFirst);
    EXPECT_THAT(take_harness_log(),
                ElementsAre("context destroyed: main (0xa)",
                            "context 0xa destroyed with 1 alive GL objects still claiming "
                            "ownership"));
    EXPECT_EQ(identity.format_context(kFirst), "window=main ctx=0xa [DESTROYED]");
    EXPECT_EQ(identity.context_short_label(kSecond), "?");

    // An address can be used again for a new context, so registering it takes away the mark and
    // the old name.
    identity.register_context(kFirst, "again");
    EXPECT_FALSE(identity.is_destroyed(kFirst));
    EXPECT_EQ(identity.context_label(kFirst), "again (0xa)");
}

}  // namespace
}  // namespace tindral::debug
