// Each fuzzer includes this and defines `fuzz_one`. Crashes and sanitizer reports count as
// findings, and so does any `require` that fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tindral::test {

void fuzz_one(const std::string& input);

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::printf("Broken: %s\n", promise);
        std::fflush(stdout);
        std::abort();
    }
}

}  // namespace tindral::test
