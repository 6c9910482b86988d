// What the plugin does each frame with a worker table's completions, for the tests of its managers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "castway/search/search_session.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::castway {

/// Drains `manager` until `count` completions have come, and returns them in arrival order.
template <class Completion, class Manager>
std::vector<Completion> wait_for_completions(Manager& manager, std::size_t count) {
    std::vector<Completion> all;
    EXPECT_TRUE(test::wait_until([&] {
        std::vector<Completion> batch;
        manager.drain_completions(batch);
        all.insert(all.end(), batch.begin(), batch.end());
        return all.size() >= count;
    }));
    EXPECT_EQ(all.size(), count);
    return all;
}

/// Orders completions so that the latest request's comes first and the others arrive late.
template <class Completion>
void latest_first(std::vector<Completion>& completions) {
    std::ranges::sort(completions, std::greater(), &Completion::generation);
}

inline void hand_to(SearchSession& session, const SearchCompletion& outcome) {
    outcome.failed ? session.on_search_error(outcome.error, outcome.generation)
                   : session.on_search_complete(outcome.page, outcome.generation);
}

}  // namespace tindral::plugin::castway
