#pragma once

#include <algorithm>
#include <string_view>

#include "sdk/text.hpp"

namespace tindral::debug {

/// Whether `name` is one of the list's pieces. Blanks around a piece do not count.
inline bool comma_list_has(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::string_view piece = list.substr(0, list.find(','));
        if (sdk::trim(piece, " ") == name) {
            return true;
        }
        list.remove_prefix(std::min(piece.size() + 1, list.size()));
    }
    return false;
}

}  // namespace tindral::debug
