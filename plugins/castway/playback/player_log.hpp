#pragma once

#include <cstdio>
#include <string>

namespace tindral::plugin {

/// The player's diagnostics are not for the user, so they bypass the host.
inline void player_log(const std::string& text) {
    std::fprintf(stderr, "[media-player] %s\n", text.c_str());
}

}  // namespace tindral::plugin
