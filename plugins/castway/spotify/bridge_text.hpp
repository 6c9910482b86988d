// Texts on their way to and from the bridge.
#pragma once

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tindral::plugin::castway {

/// The text in a field of fixed size, whether or not it is terminated.
template <class Field>
std::string field_text(const Field& field) {
    return {std::data(field), strnlen(std::data(field), std::size(field))};
}

/// Room for a text that the bridge writes.
template <int Size>
class BridgeText {
public:
    char* data() { return bytes_.data(); }
    int size() const { return Size; }

    std::string text() const { return field_text(bytes_); }
    std::string text_or(const char* fallback) const {
        return bytes_[0] != '\0' ? text() : fallback;
    }

private:
    std::array<char, Size> bytes_{};
};

using BridgeError = BridgeText<512>;

/// The bridge pages by row number; 0 for a token that is none.
inline int offset_from_token(const std::string& page_token) {
    return static_cast<int>(std::strtol(page_token.c_str(), nullptr, 10));
}

}  // namespace tindral::plugin::castway
