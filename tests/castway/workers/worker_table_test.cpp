/*
 * Tests the table that runs jobs on workers and collects their completions. Jobs wait for their
 * cancel flag, so a test decides when each one ends, and draining then hands over what has
 * finished.
 */
#include "castway/workers/worker_table.hpp"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

#include "support/environment.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;
using Table = WorkerTable<WorkerKey, std::string>;

// Returns its name only if it was cancelled, so the completion itself proves that the flag reached
// the job.
Table::Job until_cancelled(const std::string& name) {
    return [name](const CancelFlag& cancel) {
        return test::wait_until([&] { return cancel.load(); }) ? name : "never cancelled";
    };
}

// Waits for the exact count first, since jobs end on their own threads. The entry placed
// beforehand must be gone after the drain, which replaces the contents.
std::vector<std::string> drain_when(Table& table, std::size_t unfinished) {
    EXPECT_TRUE(test::wait_until([&] { return table.unfinished() == unfinished; }));
    std::vector<std::string> out{"left over"};
    table.drain_completions(out);
    return out;
}

TEST(WorkerTable, CancelsOneJobAndDeliversEachCompletionOnce) {
    Table table;
    table.start({1, 1}, until_cancelled("first"), "failed");
    table.start({1, 2}, until_cancelled("second"), "failed");
    EXPECT_FALSE(table.cancel({2, 1}));
    EXPECT_THAT(drain_when(table, 2), ElementsAre());

    EXPECT_TRUE(table.cancel({1, 2}));
    EXPECT_THAT(drain_when(table, 1), ElementsAre("second"));
    // The key stays known until its completion is drained.
    EXPECT_FALSE(table.cancel({1, 2})) << "the drain reaps it";

    table.cancel_all();
    EXPECT_THAT(drain_when(table, 0), ElementsAre("first"));
}

TEST(WorkerTable, AJobThatThrowsStillCompletes) {
    Table table;
    table.start(
        {}, [](const CancelFlag&) -> std::string { throw std::runtime_error("on purpose"); },
        "failed");
    EXPECT_THAT(drain_when(table, 0), ElementsAre("failed"));
}

TEST(WorkerTable, DestructionCancelsAndWaits) {
    std::string outcome;
    {
        Table table;
        // The job writes to a variable outside the block, which is valid only because the
        // destructor waits for it.
        table.start(
            {},
            [&](const CancelFlag& cancel) { return outcome = until_cancelled("ended")(cancel); },
            "failed");
    }
    EXPECT_EQ(outcome, "ended");
}

}  // namespace
}  // namespace tindral::plugin::castway
