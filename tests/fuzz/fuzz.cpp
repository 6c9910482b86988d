/*
 * Connects libFuzzer's C entry points to `fuzz_one`: isolation is required once, before any input,
 * and each input is then copied into a string.
 */
#include "fuzz/fuzz.hpp"

#include <cstdint>

#include "support/environment.hpp"

// NOLINTBEGIN(readability-identifier-naming): the names are libFuzzer's.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    tindral::test::require_isolation();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tindral::test::fuzz_one({data, data + size});
    return 0;
}
// NOLINTEND(readability-identifier-naming)
