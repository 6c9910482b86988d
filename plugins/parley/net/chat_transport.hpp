#pragma once

#include <memory>
#include <string>

#include "parley/protocol/chat_model.hpp"
#include "parley/security/chat_identity.hpp"
#include "parley/security/peer_trust_store.hpp"
#include "parley/storage/blob_store.hpp"

namespace tindral::plugin::parley {

/// The one seam between the application and the network. Everything runs on the frame thread, and
/// whatever is handed over by pointer outlives the transport.
class IChatTransport {
public:
    virtual ~IChatTransport() = default;

    /// The setters come first. After a failure the other operations remain harmless.
    virtual bool start(const ChatRuntimeConfig& config, TransportCallbacks callbacks) = 0;
    virtual void stop() = 0;

    /// Makes all progress, and never waits.
    virtual void tick(Seconds dt) = 0;

    /// The message comes back through `on_message` as Sent or Failed, perhaps within this call,
    /// and as Delivered when the peer has acknowledged it. None waits for a peer to connect, but
    /// a post that went out is sent again until its peer acknowledges it.
    virtual void send_message(const Message& message) = 0;

    /// Takes a post that was sent in an earlier run and never acknowledged, and sends it whenever
    /// its peer has a session, until the peer acknowledges it. No echo comes back for it.
    virtual void resend_message(const Message& /*message*/) {}

    /// Takes typing events.
    virtual void send_ephemeral(const EphemeralEvent& event) = 0;

    virtual void set_identity(const ChatIdentity* /*identity*/, const sdk::Host& /*host*/) {}
    virtual void set_blob_store(BlobStore* /*store*/) {}
    virtual void disconnect_peer(NodeId /*peer*/) {}
    virtual void set_trust_store(const security::PeerTrustStore* /*store*/) {}
    virtual void set_trusted_once_set(const security::TrustedOnceSet* /*set*/) {}

    /// Sends the file of a message that was sent before. Transfer events tell how it goes.
    virtual void begin_blob_upload(NodeId /*peer*/, ConversationId /*conversation*/,
                                   MessageId /*message*/, const std::string& /*filename*/,
                                   const BlobInfo& /*blob*/) {}

    virtual void update_runtime_config(const ChatRuntimeConfig& /*config*/) {}
};

/// The transport for the local network.
std::unique_ptr<IChatTransport> make_default_transport();

/// A transport without sockets, which echoes what it is given.
std::unique_ptr<IChatTransport> make_null_transport();

}  // namespace tindral::plugin::parley
