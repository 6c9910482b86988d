/*
 * Keeps a queue of unacknowledged posts for each peer, with the oldest in front. The pointers that
 * due and for_new_session return lead into these queues, so they must be used before the outbox is
 * changed again.
 */
#include "parley/net/outbox.hpp"

#include <algorithm>

namespace tindral::plugin::parley {

void Outbox::hold(NodeId peer, MessageId id, std::string payload, Seconds now, Seconds next_try) {
    std::deque<Post>& held = posts_[peer];
    if (std::ranges::find(held, id, &Post::id) != held.end()) {
        return;
    }
    held.push_back(
        {.id = id, .payload = std::move(payload), .held_since = now, .next_try = next_try});
    // A 257th post pushes out the oldest.
    while (held.size() > kMaxPerPeer) {
        held.pop_front();
    }
}

bool Outbox::acknowledge(NodeId peer, MessageId id) {
    const auto held = posts_.find(peer);
    if (held == posts_.end()) {
        return false;
    }
    const bool found =
        std::erase_if(held->second, [id](const Post& post) { return post.id == id; });
    // Peers with nothing held have no entry, which keeps the map from growing.
    if (held->second.empty()) {
        posts_.erase(held);
    }
    return found;
}

std::vector<std::pair<NodeId, const Outbox::Post*>> Outbox::due(Seconds now) {
    std::vector<std::pair<NodeId, const Post*>> due;
    for (auto peer = posts_.begin(); peer != posts_.end();) {
        std::erase_if(peer->second,
                      [now](const Post& post) { return now - post.held_since > kMaxAge; });
        for (Post& post : peer->second) {
            if (post.next_try <= now) {
                // The next try is set before the wait doubles: the gaps after successive tries are
                // 10, 20, 40 and then 60 s.
                post.next_try = now + post.wait;
                post.wait = std::min(2 * post.wait, kLongestWait);
                due.emplace_back(peer->first, &post);
            }
        }
        peer = peer->second.empty() ? posts_.erase(peer) : std::next(peer);
    }
    return due;
}

std::vector<const Outbox::Post*> Outbox::for_new_session(NodeId peer, Seconds now) {
    std::vector<const Post*> posts;
    if (const auto held = posts_.find(peer); held != posts_.end()) {
        for (Post& post : held->second) {
            // The caller gets all posts now, so the next try moves 10 s on; otherwise due could
            // return them again at once.
            post.wait = kFirstWait;
            post.next_try = now + post.wait;
            posts.push_back(&post);
        }
    }
    return posts;
}

std::size_t Outbox::size(NodeId peer) const {
    const auto held = posts_.find(peer);
    return held == posts_.end() ? 0 : held->second.size();
}

}  // namespace tindral::plugin::parley
