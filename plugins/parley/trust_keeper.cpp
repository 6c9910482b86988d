/*
 * Works out how far each listed peer is trusted, carries out the user's decisions and names the
 * peers to disconnect. `review` runs with each peer list: it fills in trust and permissions, notes
 * who was seen and retries decisions that were not saved. Verified fingerprints are looked up as
 * device keys, announced ones as legacy keys, both mostly through a cache that is dropped when the
 * store's revision moves. Actions write to the store, which may hold a failed decision as pending.
 * `review` also sets `now_`, the clock by which all retries are timed.
 */
#include "parley/trust_keeper.hpp"

#include <array>
#include <cstdlib>

#include "parley/protocol/peer_text.hpp"
#include "parley/security/peer_crypto.hpp"
#include "parley/ui/view_model.hpp"

namespace tindral::plugin::parley {
namespace {

using namespace security;
using enum IdentityKind;

constexpr int kNoticeSeconds = 8;

/// The peer list comes with every frame; the disk hears of it about once a minute, for all peers
/// in one write, and at quitting.
constexpr std::int64_t kLastSeenPrecisionMs = 60'000;

/// How long a change on the frame thread waits for another process's lock before it fails.
constexpr int kLockWaitMs = 5;

/// How often decisions that could not be saved are tried again.
constexpr Seconds kKeepPendingEvery{5};

/// Anybody can make keys: of the devices that the user has neither decided on nor talked to, the
/// store keeps the most recent few, and looks for those to forget after every so many newcomers.
constexpr std::size_t kMaxUndecidedDevices = 300;
constexpr std::size_t kNewcomersBetweenPrunes = 32;

// In the order of PermissionAction.
constexpr std::array kPermissionWords{"chat", "file_transfer", "terminal_view", "terminal_control"};

bool is_verified(const PeerSummary& peer) {
    return !peer.verified_fingerprint.empty();
}

// May be empty when the peer has neither fingerprint, which `block` and `copy_key` check for.
const std::string& best_fingerprint(const PeerSummary& peer) {
    return is_verified(peer) ? peer.verified_fingerprint : peer.announced_fingerprint;
}

}  // namespace

void TrustKeeper::open() {
    const std::filesystem::path path = default_trust_db_path();
    const bool opened = store_.open(path);
    // Asked whether or not the opening succeeded: a file can be set aside and its replacement
    // still fail to open.
    if (!store_.set_aside_as().empty()) {
        host_.notify("Parley",
                     path.string() + " could not be used and was set aside as " +
                         store_.set_aside_as().string() + ". Trust decisions start anew.",
                     "warn", kNoticeSeconds, 0);
    }
    if (opened) {
        store_.set_lock_wait(kLockWaitMs);
        host_.log_info("Trust store opened: " + path.string());
    } else {
        host_.log_warn("Trust store unavailable — peer trust will not persist.");
        host_.notify("Parley",
                     "Trust decisions cannot be kept: " + path.string() + ": " + store_.problem(),
                     "warn", kNoticeSeconds, 0);
    }
}

// Changes the peers in place and returns the ids of those that should go.
std::vector<NodeId> TrustKeeper::review(std::vector<PeerSummary>& peers, UnknownPeerPolicy policy,
                                        Seconds now_s) {
    now_ = now_s;
    std::vector<NodeId> unwanted;
    const std::int64_t now = wall_clock_ms();
    // One time stamp serves all peers and moves in steps of at least a minute, so their updates
    // fall into the same pass: from 1,000,000 it stays put at 1,059,999 and moves at 1,060,000.
    // The absolute difference also lets it follow a clock that was set back.
    if (std::abs(now - seen_at_ms_) >= kLastSeenPrecisionMs) {
        seen_at_ms_ = now;
    }
    // Gathers the writes of the whole loop into one commit instead of one for each peer.
    sql::Transaction transaction = store_.transaction();
    in_sight_.clear();
    for (PeerSummary& peer : peers) {
        if (peer.state == PeerState::Self) {
            continue;
        }
        // Read before `note_seen` can create a record, so a newcomer shows no permissions in the
        // pass that first meets it.
        const std::optional<Record> record = device_record(peer);
        peer.trust_state = is_trusted_once(peer) ? TrustState::Trusted : state_of(peer, record);
        peer.permissions = record ? record->permissions : PermissionMask::None;
        // Peers without a verified fingerprint get a state above but are neither recorded nor
        // listed for disconnecting. The same goes for every peer while the store is closed.
        if (!is_verified(peer) || !store_.is_open()) {
            continue;
        }
        note_seen(peer, record);
        in_sight_.push_back(peer.verified_fingerprint);
        // Takes the stored state rather than `peer.trust_state`, in which a grant for this session
        // could hide a block.
        if (must_disconnect(peer, record ? record->trust_state : TrustState::Unknown, policy)) {
            unwanted.push_back(peer.id);
        }
    }
    // Has to come before the pruning, which begins a transaction of its own; SQLite does not nest
    // them.
    transaction.commit();
    if (strangers_since_pruned_ >= kNewcomersBetweenPrunes) {
        forget_strangers();
    }
    keep_pending();
    return unwanted;
}

void TrustKeeper::keep_pending() {
    if (!store_.has_pending() || now_ < next_keep_at_) {
        return;
    }
    // Set before the attempt, so that a failure, too, waits five seconds for the next one.
    next_keep_at_ = now_ + kKeepPendingEvery;
    if (store_.keep_pending()) {
        host_.log_info("Trust decisions saved");
        host_.notify("Parley", "Your trust decisions are saved now.", "info", kNoticeSeconds, 0);
    }
}

// Warns only about a decision that the store still holds for a later try. The next try is put off
// as well, since a write has just failed.
void TrustKeeper::note_kept(bool written, const std::string& decision) {
    if (!written && store_.has_pending()) {
        next_keep_at_ = now_ + kKeepPendingEvery;
        host_.log_warn("Failed to persist trust change: " + decision);
        host_.notify("Parley",
                     decision + " holds until Parley quits, but it is not saved yet: " +
                         store_.write_problem() + ". Parley keeps trying.",
                     "warn", kNoticeSeconds, 0);
    }
}

// Peers of the last review get the exact time here, not the stamp that moves by the minute. The
// transaction is committed before pending decisions are written, and the store is closed last
// because both need it.
void TrustKeeper::close() {
    const std::int64_t now = wall_clock_ms();
    sql::Transaction transaction = store_.transaction();
    for (const std::string& fingerprint : in_sight_) {
        store_.update_last_seen(DeviceKey, fingerprint, now);
    }
    transaction.commit();
    in_sight_.clear();
    if (store_.has_pending() && !store_.keep_pending()) {
        host_.log_warn("Trust decisions of this run could not be saved: " + store_.write_problem());
    }
    store_.close();
}

void TrustKeeper::forget_strangers() {
    // Reset first, so the next pruning waits for another 32 newcomers however this one ends.
    strangers_since_pruned_ = 0;
    // A record that leads to no node, or a keeper without a history to ask, counts as not talked
    // to.
    const auto talked_to = [this](const Record& record) {
        const std::optional<std::uint64_t> node = node_of(record);
        return has_history_ && node && has_history_(NodeId{*node});
    };
    sql::Transaction transaction = store_.transaction();
    store_.prune_undecided(kMaxUndecidedDevices, talked_to);
    transaction.commit();
}

std::optional<PeerTrustRecord> TrustKeeper::device_record(const PeerSummary& peer) const {
    return is_verified(peer) ? recall(DeviceKey, peer.verified_fingerprint) : std::nullopt;
}

// The announced fingerprint is consulted only when there is no device record, so what was decided
// about a device outweighs what was decided about an announcement. A state without a label counts
// as no decision.
TrustState TrustKeeper::state_of(const PeerSummary& peer,
                                 const std::optional<Record>& device) const {
    const std::optional<Record> record =
        device ? device : recall(LegacyKey, peer.announced_fingerprint);
    const bool decided = record && trust_label(record->trust_state) != nullptr;
    return decided ? record->trust_state : TrustState::Unknown;
}

// `trust_once` turns unverified peers away, so the set holds no empty fingerprint and such a peer
// is not found in it.
bool TrustKeeper::is_trusted_once(const PeerSummary& peer) const {
    return trusted_once_.contains({DeviceKey, peer.verified_fingerprint});
}

void TrustKeeper::end_trust_once(const PeerSummary& peer) {
    trusted_once_.erase({DeviceKey, peer.verified_fingerprint});
}

// Makes at most one write per call, the first that applies: a new record, a changed name or key, a
// trusted device's new address, or the time last seen.
void TrustKeeper::note_seen(const PeerSummary& peer, std::optional<Record> record) {
    // A store that another process holds costs each write a wait: what fails waits for a while.
    if (now_ < next_write_at_) {
        return;
    }
    bool written = true;
    if (!record) {
        record = record_for(peer);
        record->permissions = PermissionMask::Default;
        written = store_.upsert(*record);
        // A newcomer that was not written takes no room in the store and does not bring the
        // pruning nearer.
        strangers_since_pruned_ += written ? 1 : 0;
    } else if (record->display_name != peer.name || record->public_key != peer.public_key) {
        written = store_.upsert(record_for(peer));
    } else if (record->trust_state == TrustState::Trusted &&
               record->verified_address != peer.address) {
        // So that after a restart, too, a beacon from elsewhere cannot move the device.
        written = store_.set_verified_address(DeviceKey, peer.verified_fingerprint, peer.address);
        // The copy changes only when the write succeeded; otherwise the difference remains and
        // leads to another try.
        record->verified_address = written ? peer.address : record->verified_address;
    } else if (std::abs(seen_at_ms_ - record->last_seen_ms) >= kLastSeenPrecisionMs) {
        written = store_.update_last_seen(DeviceKey, peer.verified_fingerprint, seen_at_ms_);
        record->last_seen_ms = written ? seen_at_ms_ : record->last_seen_ms;
    }
    // With the new address or time in the cached copy, the next frame finds nothing to write.
    recalled_[{DeviceKey, peer.verified_fingerprint}] = record;
    if (!written) {
        // Holds back these notes for all peers, not just this one. The user's own decisions do not
        // wait for it.
        next_write_at_ = now_ + kKeepPendingEvery;
    }
}

// The peer list comes with every frame, and the store changes only with a decision or a newcomer.
std::optional<PeerTrustRecord> TrustKeeper::recall(IdentityKind kind,
                                                   const std::string& key) const {
    constexpr std::size_t kMaxRecalled = 1024;
    // The size limit keeps a long run with many passing peers from growing the cache without end;
    // dropping it costs only fresh lookups.
    if (recalled_revision_ != store_.revision() || recalled_.size() > kMaxRecalled) {
        recalled_.clear();
        recalled_revision_ = store_.revision();
    }
    const auto [entry, fresh] = recalled_.try_emplace({kind, key});
    // A missing record is remembered too, as an empty value, so an unknown peer does not cost a
    // lookup in every frame.
    if (fresh) {
        entry->second = store_.lookup(kind, key);
    }
    return entry->second;
}

// `state` is the stored decision and is tested first, whatever the policy. The policy then goes by
// `peer.trust_state`, which `review` has set, so a peer trusted for this session is not
// disconnected as unknown.
bool TrustKeeper::must_disconnect(const PeerSummary& peer, TrustState state,
                                  UnknownPeerPolicy policy) const {
    if (is_refused(state)) {
        host_.log_info("Trust enforcement: disconnecting " + peer.name +
                       " (state=" + std::to_string(static_cast<int>(state)) + ")");
        return true;
    }
    if (peer.trust_state != TrustState::Trusted && policy == UnknownPeerPolicy::AutoDisconnect) {
        host_.log_info("Auto-disconnecting unknown peer (policy=auto_disconnect): " + peer.name);
        return true;
    }
    return false;
}

// Works on a copy. With the fingerprint filled in from the store, the result passes `is_verified`,
// so `describe` and the trust actions reach the record of a device whose list entry lacks it.
PeerSummary TrustKeeper::identify(PeerSummary peer) const {
    if (!is_verified(peer)) {
        if (const auto record = store_.find_device(fingerprint_of_node(value_of(peer.id)))) {
            peer.verified_fingerprint = record->identity_key;
            peer.public_key = record->public_key;
        }
    }
    return peer;
}

PeerDetails TrustKeeper::describe(const PeerSummary& peer) const {
    const std::optional<Record> record = device_record(peer);
    PeerDetails details{.node = peer.id,
                        .name = peer.name,
                        .trust_state = state_of(peer, record),
                        .verified_fingerprint = peer.verified_fingerprint};
    // A stored refusal outweighs a grant for this session. Such a grant brings the default
    // permissions, not those in the record, which count only under lasting trust.
    details.trusted_once = is_trusted_once(peer) && !is_refused(details.trust_state);
    if (details.trusted_once) {
        details.permissions = PermissionMask::Default;
    } else if (record && record->trust_state == TrustState::Trusted) {
        details.permissions = record->permissions;
    }
    return details;
}

// True comes only from a block or a revocation that was carried out. The other actions give false
// even when they succeed.
bool TrustKeeper::execute_trust_action(TrustAction action, const PeerSummary& peer) {
    switch (action) {
        case TrustAction::Trust: trust(peer); break;
        case TrustAction::TrustOnce: trust_once(peer); break;
        case TrustAction::Block: return block(peer);
        case TrustAction::Revoke: return revoke(peer);
        case TrustAction::CopyKey: copy_key(peer); break;
        case TrustAction::Forget: forget(peer); break;
    }
    return false;
}

/// The peer's record under its best fingerprint, or a new one, as seen now.
PeerTrustRecord TrustKeeper::record_for(const PeerSummary& peer) const {
    const IdentityKind kind = is_verified(peer) ? DeviceKey : LegacyKey;
    const std::string& key = best_fingerprint(peer);
    const std::int64_t now = wall_clock_ms();

    // Starting from the stored record keeps its trust state and permissions, on which `note_seen`
    // relies when only a name or key has changed.
    Record record = store_.lookup(kind, key).value_or(Record{kind, key});
    record.public_key = peer.public_key;
    record.display_name = peer.name;
    record.created_ms = now;
    record.last_seen_ms = now;
    return record;
}

bool TrustKeeper::can_decide(const PeerSummary& peer) const {
    if (!store_.is_open()) {
        host_.log_warn("Trust store unavailable — nothing changed for " + peer.name);
    }
    return store_.is_open();
}

// The decision is logged even when the write fails; `note_kept` then tells the user that it is
// still unsaved. The result says whether the write succeeded.
bool TrustKeeper::store_decision(const Record& record, const char* verb) {
    const bool stored = store_.upsert(record);
    log_decision(verb, record.display_name, record.identity_key);
    note_kept(stored, verb + (": " + one_line(record.display_name)));
    return stored;
}

void TrustKeeper::trust(const PeerSummary& peer) {
    if (!is_verified(peer)) {
        return host_.log_warn("Cannot trust unauthenticated peer: " + peer.name);
    }
    if (!can_decide(peer)) {
        return;
    }
    Record record = record_for(peer);
    record.trust_state = TrustState::Trusted;
    record.verification = "tofu";
    record.verified_ms = record.last_seen_ms;
    // A block leaves a record without permissions, so trusting that peer again starts from the
    // defaults. Permissions that the user has adjusted are kept.
    if (record.permissions == PermissionMask::None) {
        record.permissions = PermissionMask::Default;
    }
    // The grant for this session stays until lasting trust has taken its place.
    if (store_decision(record, "Trusted peer")) {
        end_trust_once(peer);
    }
}

void TrustKeeper::trust_once(const PeerSummary& peer) {
    if (!is_verified(peer)) {
        return host_.log_warn("Cannot trust-once unauthenticated peer: " + peer.name);
    }
    // Kept in memory alone, so it works without a store and ends with this object, or earlier
    // through lasting trust, a block, a revocation or forgetting.
    trusted_once_.insert({DeviceKey, peer.verified_fingerprint});
    log_decision("Trusted once", peer.name, peer.verified_fingerprint);
}

// Unlike trust, a block needs no verified fingerprint: an announced one is enough, and the record
// is then kept under the legacy key.
bool TrustKeeper::block(const PeerSummary& peer) {
    if (best_fingerprint(peer).empty() || !can_decide(peer)) {
        return false;
    }
    Record record = record_for(peer);
    record.trust_state = TrustState::Blocked;
    record.verification.clear();
    record.verified_ms = 0;
    record.permissions = PermissionMask::None;
    // Ended before the write and whatever its result, whereas `trust` keeps the grant until the
    // record is stored.
    end_trust_once(peer);
    store_decision(record, "Blocked peer");
    return true;
}

bool TrustKeeper::revoke(const PeerSummary& peer) {
    if (!is_verified(peer) || !can_decide(peer)) {
        return false;
    }
    const bool stored = store_.set_trust(DeviceKey, peer.verified_fingerprint, TrustState::Revoked);
    // When the change is neither stored nor pending, there is no decision to log. The session's
    // grant ends all the same.
    if (stored || store_.has_pending()) {
        log_decision("Revoked trust", peer.name, peer.verified_fingerprint);
    }
    note_kept(stored, "Revoked trust: " + one_line(peer.name));
    end_trust_once(peer);
    return true;
}

void TrustKeeper::copy_key(const PeerSummary& peer) const {
    if (const std::string& key = best_fingerprint(peer); !key.empty()) {
        host_.clipboard_set_text(key);
    }
}

void TrustKeeper::forget(const PeerSummary& peer) {
    if (!can_decide(peer)) {
        return;
    }
    // A beacon announces the short fingerprint and a handshake the full one. A key without a
    // record has nothing to forget.
    bool stored = true;
    // The third key is derived from the node id, and so reaches a record even when the list entry
    // carries no fingerprint at all.
    for (const auto& [kind, key] : {std::pair{DeviceKey, peer.verified_fingerprint},
                                    {LegacyKey, peer.announced_fingerprint},
                                    {LegacyKey, fingerprint_of_node(value_of(peer.id))}}) {
        if (store_.lookup(kind, key)) {
            // `&=` does not cut the loop short: after one failed removal the other keys are still
            // tried, and the failure is remembered.
            stored &= store_.remove(kind, key);
        }
    }
    end_trust_once(peer);
    host_.log_info("Forgot peer: " + peer.name);
    note_kept(stored, "Forgot " + one_line(peer.name));
}

void TrustKeeper::execute_permission_action(PermissionAction action, const PeerSummary& peer) {
    if (!is_verified(peer)) {
        return host_.log_warn("Cannot change permissions for unauthenticated peer: " + peer.name);
    }
    if (!can_decide(peer)) {
        return;
    }
    const std::optional<Record> record = device_record(peer);
    // A grant for this session is not enough, because there is no lasting record whose permissions
    // could be changed.
    if (!record || record->trust_state != TrustState::Trusted) {
        return host_.log_warn("Cannot change permissions: peer not trusted: " + peer.name);
    }
    const PermissionMask permissions = toggled(record->permissions, permission_of(action));
    const bool stored = store_.set_permissions(DeviceKey, peer.verified_fingerprint, permissions);
    // Neither written nor pending means that the change is lost, so it must not be reported as
    // granted or revoked below.
    if (!stored && !store_.has_pending()) {
        return host_.log_warn("Failed to persist permission change for " + peer.name);
    }
    // The actions count from 1 and the words from 0, so action 1 is "chat". `at` throws for a
    // value outside the four words, including 0, which wraps to a huge index.
    const std::string word = kPermissionWords.at(static_cast<std::size_t>(action) - 1);
    // Looks at the mask after the toggle: a bit that is set now has just been granted.
    const char* change = overlaps(permissions, permission_of(action)) ? " granted" : " revoked";
    host_.log_info("Permission " + word + change + " for " + peer.name);
    note_kept(stored, "Permission " + word + change + " for " + one_line(peer.name));
}

void TrustKeeper::log_decision(const char* verb, const std::string& name,
                               const std::string& key) const {
    // The parentheses make a `std::string` first, as two C strings cannot be added. Only the start
    // of the key goes into the log.
    host_.log_info(verb + (": " + name) + " [" + key.substr(0, kShortFingerprintLength) + "]");
}

}  // namespace tindral::plugin::parley
