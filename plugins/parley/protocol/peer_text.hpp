#pragma once

#include <string>
#include <string_view>

namespace tindral::plugin::parley {

/// Longer names and texts from the network are cut to this many bytes.
inline constexpr std::size_t kMaxPeerTextBytes = 200;

/// A text that came from the network, made fit to show or log: one line, control bytes as spaces,
/// cut on a character boundary. Anybody can announce anything, and the panel and the log must
/// keep their shape.
std::string one_line(std::string_view text);

}  // namespace tindral::plugin::parley
