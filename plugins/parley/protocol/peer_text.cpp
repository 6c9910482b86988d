#include "parley/protocol/peer_text.hpp"

#include <optional>

#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

bool is_control(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

/// Controls, and the marks that reorder text or hide in it.
bool is_hidden(char32_t c) {
    return is_control(c) || (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

/// Each character for which `replacement` gives something is replaced with that.
template <class Replacement>
std::string replaced(std::string_view text, Replacement replacement) {
    std::string clean;
    clean.reserve(text.size());
    while (!text.empty()) {
        const auto [length, code] = sdk::next_utf8(text);
        // A byte that starts no whole sequence stands for itself.
        const char32_t c = code.value_or(static_cast<unsigned char>(text[0]));
        if (const std::optional<std::string_view> instead = replacement(c)) {
            clean += *instead;
        } else {
            clean += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return clean;
}

}  // namespace

std::string one_line(std::string_view text) {
    const std::string line = replaced(text, [](char32_t c) -> std::optional<std::string_view> {
        if (is_control(c)) {
            return " ";
        }
        return is_hidden(c) ? std::optional<std::string_view>("") : std::nullopt;
    });
    return std::string(sdk::cut_utf8(line, kMaxPeerTextBytes));
}

std::string replace_hidden(std::string_view text, std::string_view replacement) {
    return replaced(text, [replacement](char32_t c) {
        return is_hidden(c) ? std::optional(replacement) : std::nullopt;
    });
}

}  // namespace tindral::plugin::parley
