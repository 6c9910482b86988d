#pragma once

#include <cstdint>
#include <vector>

namespace tindral::plugin {

struct MediaFrame {
    std::vector<std::uint8_t> rgba;  ///< top row first, without padding
    double pts = 0;                  ///< seconds from the start of the input
    std::int32_t width = 0;
    std::int32_t height = 0;
};

}  // namespace tindral::plugin
