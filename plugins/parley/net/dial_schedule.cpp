/*
 * Turns a peer's failure count, dial times and random salt into a wait, an order of dialling and a
 * choice of the running dial that gives way, without keeping any state.
 */
#include "parley/net/dial_schedule.hpp"

#include <algorithm>
#include <tuple>

namespace tindral::plugin::parley {
namespace {

constexpr Seconds kFirstDialBackoff{2};
constexpr Seconds kLongestDialBackoff{60};

auto rank(const DialStanding& peer) {
    return std::tuple(peer.failed_dials, peer.last_dial, peer.salt);
}

}  // namespace

Seconds dial_backoff(int failed_dials) {
    Seconds wait{};
    // One to five failures give 2, 4, 8, 16 and 32 s; the sixth gives 64, which is cut to 60
    // below. Stopping there also keeps the loop short for a large count.
    for (int failure = 0; failure < failed_dials && wait < kLongestDialBackoff; ++failure) {
        wait = failure == 0 ? kFirstDialBackoff : 2 * wait;
    }
    return std::min(wait, kLongestDialBackoff);
}

bool dials_before(const DialStanding& a, const DialStanding& b) {
    return rank(a) < rank(b);
}

std::optional<NodeId> dial_to_end(std::span<const PendingDial> pending, const DialStanding& waiting,
                                  Seconds now) {
    // Of those that stand alike, the one that has had the longest turn.
    const auto badness = [](const PendingDial& dial) {
        // The start is negated so that the older dial compares as worse.
        return std::tuple(dial.peer.failed_dials, -dial.started.count(), dial.peer.salt);
    };
    const PendingDial* worst = nullptr;
    for (const PendingDial& dial : pending) {
        const bool may_end =
            now - dial.started >= kDialGrace && dial.peer.failed_dials >= waiting.failed_dials;
        if (may_end && (worst == nullptr || badness(*worst) < badness(dial))) {
            worst = &dial;
        }
    }
    return worst != nullptr ? std::optional(worst->peer.node) : std::nullopt;
}

}  // namespace tindral::plugin::parley
