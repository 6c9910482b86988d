#pragma once

#include <string>
#include <string_view>

namespace tindral::plugin::parley {

/// Longer names and texts from the network are cut to this many bytes.
inline constexpr std::size_t kMaxPeerTextBytes = 200;

/// A text that came from the network, made fit to show or log: one line, control bytes as spaces,
/// without the characters that reorder text or hide in it, cut on a character boundary. Anybody
/// can announce anything, and the panel and the log must keep their shape, so that "Ev\u202eil"
/// cannot pass for "Evli".
std::string one_line(std::string_view text);

/// The text with each character that changes how it reads without showing (controls, and the
/// marks that reorder text or hide in it) replaced: "\u202etxt.exe" cannot pass for "exe.txt".
std::string replace_hidden(std::string_view text, std::string_view replacement);

}  // namespace tindral::plugin::parley
