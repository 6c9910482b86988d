#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "parley/protocol/chat_model.hpp"
#include "parley/security/peer_trust_store.hpp"
#include "parley/ui/commands.hpp"
#include "parley/ui/peer_dialog.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::parley {

/// Owns the user's decisions about peers: records them, and applies them to the peer list.
class TrustKeeper {
public:
    explicit TrustKeeper(const sdk::Host& host) : host_(host) {}

    /// Logs the outcome. Without the store nobody is trusted.
    void open();
    /// Stores when the peers in sight were seen last.
    void close();

    /// Whether there is a conversation with the node. A stranger's record without one, and without
    /// a decision, is kept only for the most recent devices.
    void set_history(std::function<bool(NodeId)> has_history) {
        has_history_ = std::move(has_history);
    }

    const security::PeerTrustStore& store() const { return store_; }
    const security::TrustedOnceSet& trusted_once() const { return trusted_once_; }

    /// Fills in trust and permissions, records the devices that have proven their keys, tries
    /// again to save decisions that are held in memory alone, and returns the devices that must
    /// be disconnected. `now` is the application's clock.
    std::vector<NodeId> review(std::vector<PeerSummary>& peers, UnknownPeerPolicy policy,
                               Seconds now);

    /// Adds the key that the peer proved in an earlier session, when it has none now. That is how
    /// a peer that is blocked or away, and so never connected, can be decided on again.
    PeerSummary identify(PeerSummary peer) const;

    PeerDetails describe(const PeerSummary& peer) const;

    /// True when the peer must be disconnected.
    bool execute_trust_action(TrustAction action, const PeerSummary& peer);
    void execute_permission_action(PermissionAction action, const PeerSummary& peer);

private:
    using Record = security::PeerTrustRecord;

    std::optional<Record> device_record(const PeerSummary& peer) const;
    std::optional<Record> recall(security::IdentityKind kind, const std::string& key) const;
    security::TrustState state_of(const PeerSummary& peer,
                                  const std::optional<Record>& device) const;
    bool is_trusted_once(const PeerSummary& peer) const;
    void end_trust_once(const PeerSummary& peer);
    void note_seen(const PeerSummary& peer, std::optional<Record> record);
    bool must_disconnect(const PeerSummary& peer, security::TrustState state,
                         UnknownPeerPolicy policy) const;

    /// False, with a warning, while there is no store to keep a decision.
    bool can_decide(const PeerSummary& peer) const;
    Record record_for(const PeerSummary& peer) const;
    bool store_decision(const Record& record, const char* verb);
    /// Tells the user of a decision that holds in memory alone.
    void note_kept(bool written, const std::string& decision);
    /// Tries again, now and then, to save what is held in memory alone.
    void keep_pending();
    void trust(const PeerSummary& peer);
    void trust_once(const PeerSummary& peer);
    bool block(const PeerSummary& peer);
    bool revoke(const PeerSummary& peer);
    void copy_key(const PeerSummary& peer) const;
    void forget(const PeerSummary& peer);
    void log_decision(const char* verb, const std::string& name, const std::string& key) const;

    sdk::Host host_;
    security::PeerTrustStore store_;
    security::TrustedOnceSet trusted_once_;
    void forget_strangers();

    std::int64_t seen_at_ms_ = 0;        ///< moves in steps, so that all peers share one write
    std::vector<std::string> in_sight_;  ///< the verified fingerprints of the last review
    Seconds now_{};                      ///< the application's clock, as of the last review
    Seconds next_keep_at_{};
    Seconds next_write_at_{};  ///< of what the peer list makes us record
    std::function<bool(NodeId)> has_history_;
    std::size_t strangers_since_pruned_ = 0;
    /// What the store said, as of its revision.
    mutable std::map<std::pair<security::IdentityKind, std::string>, std::optional<Record>>
        recalled_;
    mutable std::uint64_t recalled_revision_ = 0;
};

}  // namespace tindral::plugin::parley
