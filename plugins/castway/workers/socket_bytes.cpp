#include "castway/workers/socket_bytes.hpp"

// The system's own declaration of the connection's figures: the C library's lacks the byte counts.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdint>

namespace tindral::plugin::castway {

std::size_t bytes_taken_from(int socket) {
    tcp_info info{};
    socklen_t size = sizeof(info);
    int waiting = 0;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        ioctl(socket, SIOCINQ, &waiting) != 0 || waiting < 0) {
        return 0;
    }
    const std::uint64_t received = info.tcpi_bytes_received;
    return received > static_cast<std::uint64_t>(waiting) ? received - waiting : 0;
}

}  // namespace tindral::plugin::castway
