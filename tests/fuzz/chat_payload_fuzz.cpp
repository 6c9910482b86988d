// What a trusted peer sends once the handshake is over. Each line of the input is a frame: a byte
// for its type, then its payload.
#include <algorithm>
#include <sstream>

#include "fuzz/fuzz.hpp"
#include "parley/protocol/envelope.hpp"
#include "parley/support/raw_peer.hpp"

namespace tindral::test {

void fuzz_one(const std::string& input) {
    using namespace plugin::parley;
    static const TestIdentity friend_identity;

    Lan lan;
    Device& victim = lan.add("victim");
    victim.trust(friend_identity);
    RawPeer peer(lan, victim, friend_identity);
    peer.shake_hands();

    std::istringstream lines(input);
    for (std::string line; std::getline(lines, line);) {
        const auto type = static_cast<FrameType>(line.empty() ? 0 : line.front());
        if (is_application_frame(type) && line.size() <= kMaxSealedPayloadSize) {
            peer.send(type, line.substr(1));
        }
    }
    peer.sync();

    require(victim.logged("session_closed") == 0, "a bad payload is skipped");
    for (const auto& [blob, outcomes] : victim.outcomes) {
        require(std::ranges::count(outcomes, "complete") <= 1, "a transfer completes once");
    }
}

}  // namespace tindral::test
