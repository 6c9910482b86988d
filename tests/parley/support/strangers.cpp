#include "parley/support/strangers.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "parley/net/socket.hpp"
#include "parley/protocol/frames.hpp"

namespace tindral::plugin::parley {
namespace {

sockaddr_in address_of(const std::string& host, std::uint16_t port) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port)};
    EXPECT_EQ(inet_pton(AF_INET, host.c_str(), &address.sin_addr), 1) << host;
    return address;
}

UniqueFd bound_to(const std::string& host, int type) {
    UniqueFd socket(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    const sockaddr_in address = address_of(host, 0);
    EXPECT_EQ(bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << host;
    return socket;
}

}  // namespace

void broadcast_datagram_from(const std::string& from, std::string_view bytes) {
    const UniqueFd socket = bound_to(from, SOCK_DGRAM);
    const int on = 1;
    setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in all = address_of("255.255.255.255", kDiscoveryPort);
    EXPECT_EQ(sendto(socket.get(), bytes.data(), bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&all), sizeof all),
              static_cast<ssize_t>(bytes.size()));
}

long tcp_active_opens() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.starts_with("Tcp:")) {
            std::istringstream name_words(names);
            std::istringstream value_words(values);
            for (std::string name, value; name_words >> name && value_words >> value;) {
                if (name == "ActiveOpens") {
                    return std::stol(value);
                }
            }
        }
    }
    ADD_FAILURE() << "no TCP counters";
    return 0;
}

std::string stranger_address(int index) {
    const int host = 2 + index;
    return "127.0." + std::to_string(host / 256) + "." + std::to_string(host % 256);
}

UniqueFd connect_from(const std::string& from, std::uint16_t port) {
    UniqueFd socket = bound_to(from, SOCK_STREAM | SOCK_NONBLOCK);
    const int on = 1;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in device = address_of("127.0.0.1", port);
    const bool started =
        connect(socket.get(), reinterpret_cast<const sockaddr*>(&device), sizeof device) == 0 ||
        errno == EINPROGRESS;
    EXPECT_TRUE(started) << from;
    return socket;
}

Strangers::Strangers(Lan& lan, Seconds interval)
    : lan_(lan), interval_(interval), since_announced_(interval) {
    lan_.on_tick = [this](Seconds dt) {
        if ((since_announced_ += dt) >= interval_) {
            since_announced_ = {};
            announce();
        }
    };
}

Strangers::~Strangers() {
    lan_.on_tick = nullptr;
}

void Strangers::add_silent(int count, int addresses, std::uint64_t first) {
    std::vector<std::uint16_t> ports;
    for (int index = 0; index < addresses; ++index) {
        UniqueFd& listener =
            listeners_.emplace_back(bound_to(stranger_address(index), SOCK_STREAM));
        EXPECT_EQ(listen(listener.get(), 0), 0);
        ports.push_back(net::local_port(listener));
    }
    for (int index = 0; index < count; ++index) {
        const int at = index % addresses;
        add({NodeId{first + index}, "silent", ports[at]}, stranger_address(at));
    }
}

void Strangers::add_refusing(NodeId node, const std::string& address) {
    // A port that was just free, and has nobody behind it.
    const std::uint16_t port = net::local_port(bound_to(address, SOCK_STREAM));
    add({node, "refusing", port}, address);
}

void Strangers::add(const Beacon& beacon, const std::string& address) {
    announcements_.push_back({encode_beacon(beacon), address});
    broadcast_datagram_from(address, announcements_.back().beacon);
}

void Strangers::announce() const {
    for (const Announcement& announcement : announcements_) {
        broadcast_datagram_from(announcement.address, announcement.beacon);
    }
}

Churn::Churn(Lan& lan, const Device& target, int addresses, int per_address, Seconds trickle)
    : lan_(lan), target_(target), trickle_(trickle) {
    for (int index = 0; index < addresses * per_address; ++index) {
        connections_.push_back({stranger_address(index % addresses), UniqueFd()});
    }
    lan_.on_tick = [this](Seconds dt) {
        clock_ += dt;
        replace_closed();
        this->trickle(dt);
    };
}

void Churn::trickle(Seconds dt) {
    if (trickle_ == Seconds{} || (since_trickled_ += dt) < trickle_) {
        return;
    }
    since_trickled_ = {};
    static const std::string hello = build_frame(FrameType::auth_hello, std::string(4000, '{'));
    for (Connection& connection : connections_) {
        if (connection.socket && connection.sent < hello.size()) {
            const ssize_t sent = ::send(connection.socket.get(), &hello[connection.sent], 1,
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            connection.sent += sent == 1 ? 1 : 0;
        }
    }
}

Churn::~Churn() {
    lan_.on_tick = nullptr;
}

void Churn::replace_closed() {
    for (Connection& connection : connections_) {
        const int socket = connection.socket.get();
        char byte = 0;
        const bool open = connection.socket && (::recv(socket, &byte, 1, MSG_DONTWAIT) < 0 &&
                                                (errno == EAGAIN || errno == ENOTCONN));
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const bool taken =
            open && ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
        const bool may_open = trickle_ == Seconds{} || clock_ - connection.opened_at >= Seconds(1);
        if ((!open || (!taken && connection.waited)) && may_open) {
            connection.socket = connect_from(connection.from, target_.port);
            connection.waited = false;
            connection.sent = 0;
            connection.opened_at = clock_;
            ++opened_;
        } else {
            connection.waited = !taken;
        }
    }
}

}  // namespace tindral::plugin::parley
