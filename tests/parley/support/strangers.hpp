// Devices that exist only in their beacons, as a hostile or broken machine would announce them.
#pragma once

#include <string>
#include <vector>

#include "base/unique_fd.hpp"
#include "parley/protocol/beacon.hpp"
#include "parley/support/device.hpp"

namespace tindral::plugin::parley {

/// Broadcasts a datagram on the discovery port from `from`, any address in 127.0.0.0/8.
void broadcast_datagram_from(const std::string& from, std::string_view bytes);

/// 127.0.0.`2 + index`, and on into 127.0.1.0 and beyond: an address of this machine that no
/// device uses.
std::string stranger_address(int index);

/// The connections this network namespace has begun: each dial is one.
long tcp_active_opens();

/// Starts a connection to this machine's `port` from `from`.
UniqueFd connect_from(const std::string& from, std::uint16_t port);

/// Announces invented devices again and again, as long as the LAN runs.
class Strangers {
public:
    /// Starts announcing on the LAN's ticks, every `interval` of frame time.
    explicit Strangers(Lan& lan, Seconds interval = kBeaconTime);
    Strangers(const Strangers&) = delete;
    Strangers& operator=(const Strangers&) = delete;
    ~Strangers();

    /// Devices whose port has a listener that accepts nothing: a dial hangs, or connects and hears
    /// nothing. Node ids count up from `first`; the addresses take turns.
    void add_silent(int count, int addresses, std::uint64_t first = 1);
    /// A device whose port refuses every connection.
    void add_refusing(NodeId node, const std::string& address);
    void add(const Beacon& beacon, const std::string& address);

    /// Broadcasts every beacon once.
    void announce() const;

private:
    struct Announcement {
        std::string beacon;
        std::string address;
    };

    Lan& lan_;
    std::vector<UniqueFd> listeners_;
    std::vector<Announcement> announcements_;
    Seconds interval_;
    Seconds since_announced_;  ///< from `interval_`, so that the first tick announces
};

/// Connections from many addresses that never say a word, each replaced as soon as it is closed,
/// as long as the LAN runs. One that the system has not completed by the next tick, since the
/// device's listener had no room, is given up and dialled again: the listener is never left
/// without connections that wait for it. With `trickle`, each sends the next byte of a hello
/// that never ends after that much frame time, and is opened again a second after the last time,
/// under the rate that an address may begin handshakes at.
class Churn {
public:
    Churn(Lan& lan, const Device& target, int addresses, int per_address, Seconds trickle = {});
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;
    ~Churn();

    long opened() const { return opened_; }

private:
    void replace_closed();
    void trickle(Seconds dt);

    Lan& lan_;
    const Device& target_;
    struct Connection {
        std::string from;
        UniqueFd socket;
        bool waited = false;   ///< was not taken by the last tick
        std::size_t sent = 0;  ///< of the hello
        Seconds opened_at{-1};
    };

    std::vector<Connection> connections_;
    long opened_ = 0;
    Seconds trickle_;
    Seconds since_trickled_{};
    Seconds clock_{};
};

}  // namespace tindral::plugin::parley
