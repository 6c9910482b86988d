// How the plugin speaks to the user. File names and compiler output can be of any length, so
// every text is cut.
#pragma once

#include <string>
#include <string_view>

#include "sdk/host.hpp"
#include "sdk/text.hpp"

namespace glaze {

namespace sdk = tindral::sdk;

inline constexpr std::size_t kShortText = 127;
inline constexpr std::size_t kMediumText = 255;
inline constexpr std::size_t kLongText = 511;

inline constexpr int kInfoSeconds = 2;
inline constexpr int kErrorSeconds = 4;

inline void notify_info(const sdk::Host& host, std::string_view text,
                        std::size_t limit = kShortText) {
    host.notify("Glaze", std::string(sdk::cut_utf8(text, limit)), "info", kInfoSeconds, 0);
}

inline void notify_error(const sdk::Host& host, std::string_view text) {
    host.notify("Glaze", std::string(sdk::cut_utf8(text, kLongText)), "error", kErrorSeconds, 0);
}

/// Why the effect's last reload failed or, for effect 0, the last creation.
inline const char* last_error(const sdk::Host& host, std::uint32_t effect_id,
                              const char* fallback = "unknown error") {
    const char* error = host.fx_last_error(effect_id);
    return error != nullptr ? error : fallback;
}

}  // namespace glaze
