#pragma once

#include <cstddef>

namespace tindral::plugin::castway {

/// What the owner of a TCP socket has read from it so far: what arrived, less what still waits in
/// it. 0 when the system cannot tell.
std::size_t bytes_taken_from(int socket);

}  // namespace tindral::plugin::castway
