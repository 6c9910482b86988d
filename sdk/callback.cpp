/*
 * Reports whatever a catch block has caught.
 */
#include "sdk/callback.hpp"

#include <cstdio>
#include <exception>

namespace tindral::sdk {

void report_exception() noexcept {
    try {
        // Rethrows the current exception to recover its type; outside a handler this would call
        // std::terminate.
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[tindral] unexpected exception: %s\n", error.what());
    } catch (...) {
        std::fputs("[tindral] unexpected exception\n", stderr);
    }
}

}  // namespace tindral::sdk
