// What the application and a transport tell each other, besides messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "parley/protocol/message.hpp"
#include "parley/security/trust.hpp"

namespace tindral::plugin::parley {

/// Every clock in the plugin is a sum of frame times.
using Seconds = std::chrono::duration<double>;

inline constexpr std::uint16_t kDiscoveryPort = 43890;

/// The capability bits that this device announces, and the one among them that is consulted.
inline constexpr std::uint32_t kOwnCapabilities = 7;
inline constexpr std::uint32_t kTypingCapability = 2;

enum class UnknownPeerPolicy : std::int32_t { Prompt = 0, AutoDisconnect = 1 };

struct ChatRuntimeConfig {
    std::string username = "Tindral";
    std::string room = "main";
    NodeId node_id{};
    std::uint16_t udp_port = kDiscoveryPort;
    std::uint16_t tcp_port = 43891;  ///< not bound: the system chooses the listener's port
    UnknownPeerPolicy unknown_peer_policy = UnknownPeerPolicy::Prompt;
    std::string fingerprint;  ///< the short one; empty without an identity

    bool operator==(const ChatRuntimeConfig&) const = default;
};

enum class PeerState : std::int32_t { Discovered = 0, Connecting = 1, Connected = 2, Self = 3 };

enum class SessionStatus : std::int32_t { None = 0, Unverified = 1, Verified = 3 };

/// One row of the peer list. The application fills in the trust state and the permissions.
struct PeerSummary {
    NodeId id{};
    std::string name;
    std::string address;
    PeerState state = PeerState::Discovered;
    std::int32_t caps = 0;
    security::TrustState trust_state{};
    SessionStatus session_status{};
    std::string announced_fingerprint;  ///< a claim; empty when the peer made none
    std::string verified_fingerprint;   ///< empty until a session is established
    std::string public_key;             ///< likewise; hexadecimal
    security::PermissionMask permissions{};

    bool has_announced_fingerprint() const { return !announced_fingerprint.empty(); }
    bool operator==(const PeerSummary&) const = default;
};

struct TypingStartEvent {
    NodeId from{};
    ConversationId conversation{};
    std::string name;
};

struct TypingStopEvent {
    NodeId from{};
    ConversationId conversation{};
};

/// Reserved: no transport makes one.
struct PresenceUpdateEvent {
    NodeId from{};
    std::uint64_t status = 0;
    std::uint64_t since_ms = 0;
};

struct TransferProgressEvent {
    BlobId blob{};
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
};

struct TransferCompleteEvent {
    BlobId blob{};
};

struct TransferFailedEvent {
    BlobId blob{};
    std::string reason;
};

using EphemeralEvent =
    std::variant<TypingStartEvent, TypingStopEvent, PresenceUpdateEvent, TransferProgressEvent,
                 TransferCompleteEvent, TransferFailedEvent>;

/// Each may be empty. They run inside the transport's operations and may call it back.
struct TransportCallbacks {
    /// A peer's message, a notice, or the delivery state of one whose sender is this device.
    std::function<void(Message)> on_message;
    /// The peers' posts that arrived in one tick, in their order, each once. They are
    /// acknowledged, and taken for ones that have arrived, only once this has returned true, which
    /// says that all are kept; until then their senders keep them as not delivered and send them
    /// again.
    std::function<bool(std::vector<Message>)> on_posts;
    std::function<void(EphemeralEvent)> on_ephemeral;
    /// The whole list, this device first.
    std::function<void(std::vector<PeerSummary>)> on_peers;
    std::function<void(const std::string&)> on_log;
    /// Lines that a peer can make as many of as it makes offers or chunks.
    std::function<void(const std::string&)> on_debug;
    /// What the user must be told, in a notice and the log: news of this device's own network,
    /// never what a peer makes happen.
    std::function<void(const std::string&)> on_warning;
};

/// Calls a callback that may be empty.
template <class... Parameter, class... Argument>
void emit(const std::function<void(Parameter...)>& callback, Argument&&... arguments) {
    if (callback) {
        callback(std::forward<Argument>(arguments)...);
    }
}

}  // namespace tindral::plugin::parley
