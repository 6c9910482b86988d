#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parley/protocol/ids.hpp"

namespace tindral::plugin::parley {

inline constexpr std::size_t kMaxBeaconSize = 512;

/// What a device broadcasts about itself. None of it is proven.
struct Beacon {
    NodeId node_id{};
    std::string name;
    std::uint16_t tcp_port = 0;
    std::int32_t caps = 0;
    std::string fingerprint;

    bool operator==(const Beacon&) const = default;
};

std::string encode_beacon(const Beacon& beacon);
std::optional<Beacon> decode_beacon(std::string_view datagram);

}  // namespace tindral::plugin::parley
