// A discovery datagram.
#include "fuzz/fuzz.hpp"
#include "parley/protocol/beacon.hpp"

namespace tindral::test {

void fuzz_one(const std::string& input) {
    using namespace plugin::parley;
    // Input that does not decode is passed over. The comparison is between decoded beacons, so the
    // bytes themselves may differ.
    if (const std::optional<Beacon> beacon = decode_beacon(input)) {
        require(decode_beacon(encode_beacon(*beacon)) == beacon, "a beacon survives a round trip");
    }
}

}  // namespace tindral::test
