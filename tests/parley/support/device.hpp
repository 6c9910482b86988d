// Chat devices for tests and benchmarks, on the real sockets of the sandbox's loopback.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "parley/net/chat_transport.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::parley {

inline constexpr Seconds kFrame{test::TestHost::kFrameTime};
inline constexpr Seconds kBeaconTime{2};

/// An identity in a vault of its own.
struct TestIdentity {
    TestIdentity();

    NodeId id() const { return NodeId{identity.device().node_id}; }
    std::string fingerprint() const;

    test::TestHost host;
    sdk::Host client = host.client("parley");
    ChatIdentity identity;
};

/// A started LAN transport with its stores, which keeps all that the transport reports.
struct Device : TestIdentity {
    explicit Device(std::string username);

    void start();
    void trust(const TestIdentity& peer,
               security::PermissionMask permissions = security::PermissionMask::Default);

    MessageId send(NodeId to, const std::string& text);
    /// Posts a message and uploads `content` for it.
    BlobId send_file(NodeId to, const std::string& content);

    bool is_connected_to(const TestIdentity& peer) const;
    /// How many log lines and notices contain the text.
    int logged(std::string_view text) const;

    std::string name;
    std::uint16_t port = 0;
    test::TempDir dir;
    sql::Database database;
    BlobStore blobs;
    security::PeerTrustStore trust_store;
    std::unique_ptr<IChatTransport> transport = make_default_transport();

    std::vector<std::string> log;
    std::vector<PeerSummary> peers;
    std::vector<std::string> received;  ///< the texts of the peers' messages
    /// While false, the peers' posts are turned away as if they could not be stored.
    bool keeps_posts = true;
    std::vector<std::size_t> batches;  ///< how many posts came together, each time
    std::map<MessageId, DeliveryState> delivery;
    std::map<MessageId, int> acknowledged;  ///< how often each post of this device was
    std::vector<std::string> typing;        ///< a name for a start, "" for a stop
    std::map<BlobId, std::vector<std::string>> outcomes;  ///< "complete", or why it failed

    /// Runs at the end of every callback.
    std::function<void()> on_report;

private:
    void on_message(const Message& message);
    void on_ephemeral(const EphemeralEvent& event);
};

/// Devices that are ticked in turn.
struct Lan {
    Device& add(std::string name) { return devices.emplace_back(std::move(name)); }

    void tick(Seconds dt = kFrame);
    [[nodiscard]] bool run_until(const std::function<bool()>& condition);
    /// Lets the frame time pass, in steps that leave room for pings and beacons.
    void run_for(Seconds duration);

    /// Runs until every device is connected to every other, and all trust each other.
    [[nodiscard]] bool join();

    std::deque<Device> devices;
    /// Runs after each tick of all devices, with its frame time.
    std::function<void(Seconds)> on_tick;
};

/// Bytes that do not repeat within a file, so that a misplaced chunk shows.
std::string noise(std::size_t size);

}  // namespace tindral::plugin::parley
