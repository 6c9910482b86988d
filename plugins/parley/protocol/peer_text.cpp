#include "parley/protocol/peer_text.hpp"

#include <algorithm>

#include "sdk/text.hpp"

namespace tindral::plugin::parley {

std::string one_line(std::string_view text) {
    std::string line(sdk::cut_utf8(text, kMaxPeerTextBytes));
    std::ranges::replace_if(
        line, [](unsigned char c) { return c < ' ' || c == 0x7F; }, ' ');
    return line;
}

}  // namespace tindral::plugin::parley
