#include "parley/support/device.hpp"

#include <algorithm>
#include <random>

namespace tindral::plugin::parley {

TestIdentity::TestIdentity() {
    identity.init(client);
}

std::string TestIdentity::fingerprint() const {
    return security::fingerprint_full(identity.device().fingerprint);
}

Device::Device(std::string username) : name(std::move(username)) {
    database.open(dir / "chat.db");
    blobs.init(database, dir / "blobs");
    trust_store.open(dir / "trust.db");
    transport->set_identity(&identity, client);
    transport->set_trust_store(&trust_store);
    transport->set_blob_store(&blobs);
    start();
}

void Device::start() {
    const auto reporting = [this](auto keep) {
        return [this, keep](const auto& report) {
            keep(report);
            emit(on_report);
        };
    };
    transport->start(
        {.username = name, .node_id = id(), .fingerprint = identity.short_fingerprint()},
        {.on_message = reporting(std::bind_front(&Device::on_message, this)),
         .on_posts =
             [this](const std::vector<Message>& posts) {
                 batches.push_back(posts.size());
                 if (keeps_posts) {
                     std::ranges::transform(posts, std::back_inserter(received), message_text);
                     emit(on_report);
                 }
                 return keeps_posts;
             },
         .on_ephemeral = reporting(std::bind_front(&Device::on_ephemeral, this)),
         .on_peers = reporting([this](const std::vector<PeerSummary>& list) { peers = list; }),
         .on_log = reporting([this](const std::string& line) { log.push_back(line); }),
         .on_debug = reporting([this](const std::string& line) { log.push_back(line); })});
    const std::string& online_notice = log.back();
    port = std::stoi(online_notice.substr(online_notice.rfind(' ')));
}

void Device::on_message(const Message& message) {
    if (message.kind == MessageKind::System) {
        log.push_back(message_text(message));
    } else if (message.sender == id()) {
        delivery[message.id] = message.delivery;
        if (message.delivery == DeliveryState::Delivered) {
            ++acknowledged[message.id];
        }
    } else {
        received.push_back(message_text(message));
    }
}

void Device::on_ephemeral(const EphemeralEvent& event) {
    if (const auto* started = std::get_if<TypingStartEvent>(&event)) {
        typing.push_back(started->name);
    } else if (std::holds_alternative<TypingStopEvent>(event)) {
        typing.emplace_back();
    } else if (const auto* complete = std::get_if<TransferCompleteEvent>(&event)) {
        outcomes[complete->blob].emplace_back("complete");
    } else if (const auto* failed = std::get_if<TransferFailedEvent>(&event)) {
        outcomes[failed->blob].push_back(failed->reason);
    }
}

void Device::trust(const TestIdentity& peer, security::PermissionMask permissions) {
    trust_store.upsert({.identity_kind = security::IdentityKind::DeviceKey,
                        .identity_key = peer.fingerprint(),
                        .trust_state = security::TrustState::Trusted,
                        .permissions = permissions});
}

MessageId Device::send(NodeId to, const std::string& text) {
    const Message message{.id = random_id<MessageId>(),
                          .conversation = conversation_with(to),
                          .sender = id(),
                          .parts = {TextPart{text}}};
    transport->send_message(message);
    return message.id;
}

BlobId Device::send_file(NodeId to, const std::string& content) {
    const BlobInfo blob = blobs.import_local_file(test::write_file(dir / "file", content)).value();
    transport->begin_blob_upload(to, conversation_with(to), send(to, "a file"), "file", blob);
    return blob.id;
}

bool Device::is_connected_to(const TestIdentity& peer) const {
    return std::ranges::any_of(peers, [&](const PeerSummary& row) {
        return row.id == peer.id() && row.state == PeerState::Connected;
    });
}

int Device::logged(std::string_view text) const {
    return static_cast<int>(std::ranges::count_if(
        log, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

void Lan::tick(Seconds dt) {
    for (Device& device : devices) {
        device.transport->tick(dt);
    }
    emit(on_tick, dt);
}

bool Lan::run_until(const std::function<bool()>& condition) {
    return test::wait_until([&] {
        tick();
        return condition();
    });
}

void Lan::run_for(Seconds duration) {
    constexpr Seconds kStep{0.125};
    for (Seconds passed{}; passed < duration; passed += kStep) {
        tick(kStep);
    }
}

bool Lan::join() {
    tick(kBeaconTime);
    bool joined = true;
    for (Device& device : devices) {
        for (const Device& other : devices) {
            device.trust(other);
            joined &= &other == &device || run_until([&] { return device.is_connected_to(other); });
        }
    }
    run_for(Seconds(0.5));  // until each pair has dropped its second connection
    return joined;
}

std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::ranges::generate(bytes, std::minstd_rand(size + 1));
    return bytes;
}

}  // namespace tindral::plugin::parley
