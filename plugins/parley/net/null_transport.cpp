/*
 * Stands in for a network transport: it lists this device as the sole peer and answers a sent
 * message with a notice and an echo. Output goes through the callbacks that start stores, so start
 * comes first.
 */
#include "parley/net/chat_transport.hpp"

namespace tindral::plugin::parley {
namespace {

class NullTransport final : public IChatTransport {
public:
    bool start(const ChatRuntimeConfig& config, TransportCallbacks callbacks) override {
        // Stored before the first emit, which already needs them; the peer list follows the
        // notice.
        callbacks_ = std::move(callbacks);
        running_ = true;
        emit(callbacks_.on_message,
             make_notice("Transport scaffold is running in stub mode. Replace NullTransport with a "
                         "LAN implementation when the platform work is ready."));
        update_runtime_config(config);
        return true;
    }

    // The callbacks are kept, so a later config update still emits the peer list.
    void stop() override { running_ = false; }
    void tick(Seconds /*dt*/) override {}
    void send_ephemeral(const EphemeralEvent& /*event*/) override {}

    void send_message(const Message& message) override {
        if (!running_) {
            return;
        }
        // A copy is changed because the caller's message is const. It keeps the other fields, but
        // the sender is cleared so that it does not pass for the original sender's.
        Message echo = message;
        echo.sender = NodeId::None;
        echo.sender_name = "echo";
        echo.delivery = DeliveryState::Delivered;
        emit(callbacks_.on_message,
             make_notice("Transport stub accepted a message for room '" + config_.room + "'."));
        emit(callbacks_.on_message, std::move(echo));
    }

    void update_runtime_config(const ChatRuntimeConfig& config) override {
        config_ = config;
        const PeerSummary self{.id = config.node_id,
                               .name = config.username,
                               .address = "local",
                               .state = PeerState::Self};
        emit(callbacks_.on_peers, std::vector{self});
    }

private:
    bool running_ = false;
    ChatRuntimeConfig config_;
    TransportCallbacks callbacks_;
};

}  // namespace

std::unique_ptr<IChatTransport> make_null_transport() {
    return std::make_unique<NullTransport>();
}

}  // namespace tindral::plugin::parley
