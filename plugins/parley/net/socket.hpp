// IPv4 sockets. All are non-blocking and close-on-exec, and none raises SIGPIPE. A function that
// makes one gives an empty descriptor on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace tindral::plugin::parley::net {

struct Datagram {
    std::string bytes;
    std::string source;  ///< dotted decimal
};

struct Connection {
    UniqueFd socket;
    std::string address;
};

/// Several sockets on one machine may share the port; each hears every broadcast.
UniqueFd open_broadcast_socket(std::uint16_t port);
/// 0 once the datagram went, else the system's error number, as ENETUNREACH without a route for
/// broadcasts.
int broadcast(const UniqueFd& socket, std::uint16_t port, std::string_view bytes);
/// A longer datagram is cut to `max_size`, and an empty one counts as none.
std::optional<Datagram> receive_datagram(const UniqueFd& socket, std::size_t max_size);

/// Port 0 lets the system choose.
UniqueFd listen_on(std::uint16_t port);
std::uint16_t local_port(const UniqueFd& socket);
std::optional<Connection> accept_from(const UniqueFd& listener);

/// Once the socket is writable, `is_connected` tells how the attempt ended.
UniqueFd start_connecting(const std::string& address, std::uint16_t port);
bool is_connected(const UniqueFd& socket);

struct Transferred {
    enum class Status { Open, Closed, Failed };

    std::size_t count = 0;
    Status status = Status::Open;
};

/// Reads what has arrived. An end or an error is reported only by a call that read nothing.
Transferred receive_some(const UniqueFd& socket, std::span<char> buffer);
Transferred send_some(const UniqueFd& socket, std::string_view bytes);

/// Sends the end of the stream after what is queued, and drops what has arrived unread: a socket
/// closed with unread input resets the connection, and the peer may lose what was on its way.
void finish_sending(const UniqueFd& socket);

}  // namespace tindral::plugin::parley::net
