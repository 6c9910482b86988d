// The posts of this device that their peers have not acknowledged yet.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

/// Holds each post until its peer says that it kept it, and tells when to send it again: at once
/// on every new session with the peer, and on the same session after a wait that doubles. A post
/// goes when it is acknowledged, when it has been held for `kMaxAge`, or when its peer holds
/// `kMaxPerPeer` newer ones. Times are those of the transport's clock, which the wall clock's
/// jumps do not move.
class Outbox {
public:
    static constexpr Seconds kFirstWait{10};
    /// Short enough that a post arrives within a minute of its receiver having room again.
    static constexpr Seconds kLongestWait{60};
    static constexpr std::size_t kMaxPerPeer = 256;
    static constexpr Seconds kMaxAge{7.0 * 24 * 3600};

    struct Post {
        MessageId id{};
        std::string payload;
        Seconds held_since{};
        Seconds next_try{};
        Seconds wait{kFirstWait};
    };

    /// Keeps the post for its peer from `now`, to be sent again at `next_try` (or with the next
    /// session). A post that is held already keeps its place.
    void hold(NodeId peer, MessageId id, std::string payload, Seconds now, Seconds next_try);
    /// False when the peer was not holding it, as for an id that another device sent.
    bool acknowledge(NodeId peer, MessageId id);

    /// The posts whose wait is over by `now`, oldest first; the wait of each doubles. Those that
    /// have been held too long go first.
    std::vector<std::pair<NodeId, const Post*>> due(Seconds now);
    /// All the peer's posts, oldest first, each to be tried again after the first wait.
    std::vector<const Post*> for_new_session(NodeId peer, Seconds now);

    std::size_t size(NodeId peer) const;
    void clear() { posts_.clear(); }

private:
    std::map<NodeId, std::deque<Post>> posts_;
};

}  // namespace tindral::plugin::parley
