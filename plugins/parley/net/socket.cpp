/*
 * Wraps the system's socket calls for UDP broadcasts and TCP streams, turning their results into
 * empty descriptors, optionals or a count with a status. Listening and broadcast sockets share one
 * path that binds them. TCP sockets, accepted or connecting, get the same latency options. Since
 * no call waits, the caller must watch for readiness and call again when a transfer moved nothing
 * but is still open.
 */
#include "parley/net/socket.hpp"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace tindral::plugin::parley::net {
namespace {

// Given to accept4 as well, because on Linux an accepted socket does not inherit these flags from
// its listener.
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int kBacklog = SOMAXCONN;
/// Of 4 KiB each. A peer that sends more while this device quits may lose its last bytes.
constexpr int kMaxDiscardedReads = 256;

/// The kernel would take megabytes of a file at once, and a message would wait behind them.
constexpr int kMaxUnsentBytes = 256 << 10;

// The size is both input and output for calls such as accept4: it goes in as the room available
// and comes back as the length written.
struct Address {
    sockaddr_in inet{};
    socklen_t size = sizeof inet;

    Address() = default;
    Address(in_addr_t host, std::uint16_t port)
        : inet{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr{htonl(host)}} {}

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&inet); }

    std::string host() const {
        std::array<char, INET_ADDRSTRLEN> text{};
        ::inet_ntop(AF_INET, &inet.sin_addr, text.data(), text.size());
        return text.data();
    }
};

void set_option(const UniqueFd& socket, int level, int option, int value = 1) {
    ::setsockopt(socket.get(), level, option, &value, sizeof value);
}

// TCP_NODELAY sends small writes at once instead of gathering them; the other option keeps the
// socket from counting as writable while too much is unsent.
void keep_latency_low(const UniqueFd& socket) {
    set_option(socket, IPPROTO_TCP, TCP_NODELAY);
    set_option(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, kMaxUnsentBytes);
}

UniqueFd bound_socket(int type, std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, type | kSocketFlags, 0));
    // Must come before bind, which is where the system checks whether the port may be shared or
    // reused.
    set_option(socket, SOL_SOCKET, SO_REUSEADDR);
    Address any(INADDR_ANY, port);
    return ::bind(socket.get(), any.get(), any.size) == 0 ? std::move(socket) : UniqueFd();
}

// Reads errno, so it must run straight after the system call. EAGAIN and EINTR give a count of 0
// with the stream still open.
Transferred outcome_of(ssize_t count) {
    if (count < 0) {
        const bool try_later = errno == EAGAIN || errno == EINTR;
        return {0, try_later ? Transferred::Status::Open : Transferred::Status::Failed};
    }
    return {static_cast<std::size_t>(count)};
}

}  // namespace

UniqueFd open_broadcast_socket(std::uint16_t port) {
    UniqueFd socket = bound_socket(SOCK_DGRAM, port);
    set_option(socket, SOL_SOCKET, SO_BROADCAST);
    return socket;
}

int broadcast(const UniqueFd& socket, std::uint16_t port, std::string_view bytes) {
    Address all(INADDR_BROADCAST, port);
    const ssize_t sent =
        ::sendto(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, all.get(), all.size);
    // A datagram goes as a whole, so a short count is reported as an error too.
    return sent == static_cast<ssize_t>(bytes.size()) ? 0 : sent < 0 ? errno : EMSGSIZE;
}

std::optional<Datagram> receive_datagram(const UniqueFd& socket, std::size_t max_size) {
    std::string bytes(max_size, '\0');
    Address source;
    const ssize_t count =
        ::recvfrom(socket.get(), bytes.data(), bytes.size(), 0, source.get(), &source.size);
    if (count <= 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(count));
    return Datagram{std::move(bytes), source.host()};
}

UniqueFd listen_on(std::uint16_t port) {
    UniqueFd socket = bound_socket(SOCK_STREAM, port);
    return ::listen(socket.get(), kBacklog) == 0 ? std::move(socket) : UniqueFd();
}

// Tells which port the system chose after a bind to port 0. The address starts zeroed, so a failed
// query gives 0.
std::uint16_t local_port(const UniqueFd& socket) {
    Address local;
    ::getsockname(socket.get(), local.get(), &local.size);
    return ntohs(local.inet.sin_port);
}

std::optional<Connection> accept_from(const UniqueFd& listener) {
    Address peer;
    UniqueFd socket(::accept4(listener.get(), peer.get(), &peer.size, kSocketFlags));
    if (!socket) {
        return std::nullopt;
    }
    keep_latency_low(socket);
    return Connection{std::move(socket), peer.host()};
}

UniqueFd start_connecting(const std::string& address, std::uint16_t port) {
    Address peer(INADDR_ANY, port);
    // Takes dotted decimal only; a host name is not looked up and gives an empty descriptor.
    if (::inet_pton(AF_INET, address.c_str(), &peer.inet.sin_addr) != 1) {
        return {};
    }
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | kSocketFlags, 0));
    keep_latency_low(socket);
    // A non-blocking connect normally reports EINPROGRESS, which counts as started.
    const bool started =
        ::connect(socket.get(), peer.get(), peer.size) == 0 || errno == EINPROGRESS;
    return started ? std::move(socket) : UniqueFd();
}

bool is_connected(const UniqueFd& socket) {
    int error = 0;
    socklen_t size = sizeof error;
    // Reading SO_ERROR also clears it, so a second call may no longer show why the attempt failed.
    return ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

Transferred receive_some(const UniqueFd& socket, std::span<char> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t count = ::recv(socket.get(), &buffer[total], buffer.size() - total, 0);
        if (count > 0) {
            total += static_cast<std::size_t>(count);
        } else if (total > 0) {
            // With 10 bytes waiting before the end of the stream, this call gives 10 and Open, and
            // the next one gives 0 and Closed.
            break;
        } else {
            return count == 0 ? Transferred{0, Transferred::Status::Closed} : outcome_of(count);
        }
    }
    return {total};
}

void finish_sending(const UniqueFd& socket) {
    ::shutdown(socket.get(), SHUT_WR);
    std::array<char, 4096> unread{};
    // Stops when nothing is waiting, at the end or on an error. The bound, 256 reads of 4 KiB or 1
    // MiB, keeps a peer that goes on sending from holding the caller here.
    for (int read = 0; read < kMaxDiscardedReads; ++read) {
        if (::recv(socket.get(), unread.data(), unread.size(), 0) <= 0) {
            return;
        }
    }
}

// May take only part of the bytes; the caller sends the rest from the returned count on.
Transferred send_some(const UniqueFd& socket, std::string_view bytes) {
    return outcome_of(::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

}  // namespace tindral::plugin::parley::net
