/*
 * Writes a beacon as a JSON object and reads it back through one shared field table, so that both
 * directions use the same keys.
 */
#include "parley/protocol/beacon.hpp"

#include "parley/protocol/frames.hpp"
#include "parley/protocol/json_fields.hpp"

namespace tindral::plugin::parley {
namespace {

using wire::Field;

constexpr std::tuple kFields{Field{"node_id", &Beacon::node_id}, Field{"name", &Beacon::name},
                             Field{"tcp_port", &Beacon::tcp_port}, Field{"caps", &Beacon::caps},
                             Field{"fp", &Beacon::fingerprint, wire::Written::WhenSet}};

}  // namespace

std::string encode_beacon(const Beacon& beacon) {
    Json object = wire::write_record(beacon, kFields);
    // Neither of these is a member of Beacon, so the field table cannot supply them.
    object["magic"] = kMagic;
    object["v"] = kProtocolVersion;
    return dump_json(object);
}

std::optional<Beacon> decode_beacon(std::string_view datagram) {
    const Json object = wire::parse(datagram);
    std::optional<Beacon> beacon = wire::read_record<Beacon>(object, kFields);
    // The record is tested first, since the node id is read through it; an id of None is refused.
    if (!beacon || beacon->node_id == NodeId::None || member_or(object, "magic", "") != kMagic) {
        return std::nullopt;
    }
    return beacon;
}

}  // namespace tindral::plugin::parley
