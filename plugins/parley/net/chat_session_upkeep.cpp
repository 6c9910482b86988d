// The passes that look after the set of sessions: limits, duplicates and time-outs.
#include <algorithm>
#include <cinttypes>
#include <utility>

#include "parley/net/chat_session.hpp"
#include "parley/net/room.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr Seconds kPingInterval{5};
constexpr Seconds kLongestSilence{15};
constexpr Seconds kLongestHandshake{15};
/// A handshake keeps its place for a moment, to begin in; an address that would end one of its own
/// waits longer, or a stranger could keep all it holds young.
constexpr Seconds kHandshakeGrace{1};
constexpr Seconds kOwnPlaceGrace{5};
/// A real peer sends each message of the handshake at once: one that has not come whole by then
/// is not coming at the protocol's pace, whatever bytes trickle in.
constexpr Seconds kStepDeadline{0.5};

}  // namespace

std::size_t ChatSessionManager::handshake_count(bool inbound) const {
    return std::ranges::count_if(sessions_, [inbound](const auto& entry) {
        return entry.first.temporary == inbound && entry.second->in_handshake();
    });
}

// Makes room for a newcomer from `address`, which may not take more than its part; false when
// there is none. Handshakes that have fallen behind the protocol's pace make way first. A newcomer
// whose hello has come whole may end any handshake that has not got that far; another newcomer
// ends only a connection that has not said a word before handshakes under way, and none before it
// has had a moment to begin: a flood would otherwise end each one as it comes.
bool ChatSessionManager::limit_inbound_handshakes(const std::string& address, bool with_hello) {
    std::vector<SessionPtr> all = snapshot();
    std::erase_if(all, [](const SessionPtr& session) {
        return !session->key.temporary || !session->in_handshake();
    });
    const auto has_hello = [](const SessionPtr& session) {
        return !session->is(PeerSessionState::awaiting_hello) || !session->pending_hello.empty();
    };
    std::vector<SessionPtr> behind = all;
    std::erase_if(behind, [&](const SessionPtr& session) {
        const bool due = clock_ - session->step_since > kStepDeadline;
        return with_hello ? has_hello(session) && !due : !due;
    });
    std::vector<SessionPtr> silent = all;
    std::erase_if(silent, has_hello);
    const bool full = all.size() >= kMaxHandshakes;
    const bool make_way = full && !behind.empty();
    std::vector<SessionPtr>& candidates = make_way ? behind : silent.empty() && full ? all : silent;
    const std::size_t capacity = kMaxHandshakes - (all.size() - candidates.size());
    std::vector<Occupant> occupants;
    occupants.reserve(candidates.size());
    for (const SessionPtr& session : candidates) {
        occupants.push_back({session->address, session->created});
    }
    const Admission admission = admit_fairly(occupants, address, capacity, [&](std::size_t index) {
        const PeerSession& session = *candidates[index];
        const Seconds grace = session.address == address ? kOwnPlaceGrace : kHandshakeGrace;
        return !make_way && clock_ - session.created < grace;
    });
    if (admission.evicted) {
        close_session(*candidates[*admission.evicted], "handshake_limit");
    }
    return admission.admitted;
}

void ChatSessionManager::rekey_inbound_sessions(NodeId own_id) {
    for (const SessionPtr& session : snapshot()) {
        if (!session->pending_hello.empty()) {
            const std::string hello = std::exchange(session->pending_hello, {});
            if (session->is(PeerSessionState::awaiting_hello)) {
                handle_auth_hello(*session, hello);
            }
        }
        if (session->key.temporary && session->is_established()) {
            resolve_duplicate(*session, own_id);
            rekey(*session);
        }
    }
}

// Both devices come to the same choice without a word. Of two established connections they keep the
// one that the lower node id opened. A dial of ours that is unfinished always yields: the peer
// cannot have seen it established, and may be sending on the other connection already.
void ChatSessionManager::resolve_duplicate(PeerSession& inbound, NodeId own_id) {
    const SessionPtr filed = find(inbound.peer.node_id);
    if (!filed) {
        return;
    }
    const bool ours_wins = filed->is_established() && own_id < inbound.peer.node_id;
    const PeerSession& kept = ours_wins ? *filed : inbound;
    PeerSession& dropped = ours_wins ? inbound : *filed;
    sess_log(dropped, sdk::format("duplicate_resolved keep=0x%" PRIx64 " drop=0x%" PRIx64
                                  " reason=%s victim_state=%d",
                                  kept.key.value, dropped.key.value,
                                  ours_wins ? "initiator_wins" : "responder_wins",
                                  static_cast<int>(dropped.state)));
    // Our last handshake frame may still be queued. A peer that saw the other connection end first
    // would take us for lost.
    write_sockets();
    close_session(dropped, "duplicate_resolved");
}

void ChatSessionManager::rekey(PeerSession& session) {
    if (!session.is_established() || has_session(session.peer.node_id)) {
        return;
    }
    const SessionKey old_key = std::exchange(session.key, SessionKey::of(session.peer.node_id));
    auto entry = sessions_.extract(old_key);
    entry.key() = session.key;
    sessions_.insert(std::move(entry));

    announce(session);
    process_frames(session);
}

void ChatSessionManager::check_keepalive() {
    for (const SessionPtr& session : snapshot()) {
        if (session->in_handshake() && clock_ - session->created > kLongestHandshake) {
            session->end("auth_timeout");
        } else if (session->is_established() && clock_ - session->last_rx > kLongestSilence) {
            session->end("keepalive_timeout");
        } else if (session->is_established() && clock_ - session->last_tx > kPingInterval &&
                   session->tx_buffer.empty()) {
            queue_write(*session, build_frame(FrameType::ping));
        }
        if (session->close_reason != nullptr) {
            close_session(*session, session->close_reason);
        }
    }
}

}  // namespace tindral::plugin::parley
