/*
 * Checks the operation list against the host's table at compile time, and cuts log messages to the
 * limit before passing them on.
 */
#include "sdk/host.hpp"

#include "sdk/text.hpp"

namespace tindral::sdk {
namespace {

constexpr std::size_t kListedSizes[] = {
#define TINDRAL_HOST_OPERATION(name, result) sizeof(TindralHostApi::name),
#include "sdk/host_operations.def"
};
// Compares counts through equal pointer sizes: with 8-byte pointers, 100 listed names match only a
// table of 800 bytes.
static_assert(std::size(kListedSizes) * kListedSizes[0] == sizeof(TindralHostApi),
              "host_operations.def must list every operation");

}  // namespace

// The cut view may lack a terminator, so a temporary std::string supplies one and lives until the
// host call returns.
void Host::log_info(std::string_view message) const {
    host_log_info(plugin_id_, std::string(cut_utf8(message, log_limit_)));
}

void Host::log_warn(std::string_view message) const {
    host_log_warn(plugin_id_, std::string(cut_utf8(message, log_limit_)));
}

void Host::log_error(std::string_view message) const {
    host_log_error(plugin_id_, std::string(cut_utf8(message, log_limit_)));
}

void Host::log_debug(std::string_view message) const {
    host_log_debug(plugin_id_, std::string(cut_utf8(message, log_limit_)));
}

}  // namespace tindral::sdk
