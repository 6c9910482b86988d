#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "castway/resolve/yt_dlp_resolver.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::castway {

/// Waits for the resolver to deliver, and fails the test when it does not in time.
inline ResolveCompletion next_completion(YtDlpResolver& resolver) {
    std::vector<ResolveCompletion> done;
    EXPECT_TRUE(test::wait_until([&] {
        resolver.drain_completions(done);
        return !done.empty();
    }));
    return done.at(0);
}

}  // namespace tindral::plugin::castway
