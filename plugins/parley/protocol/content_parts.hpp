// The JSON form of a message's content, on the wire and in the database alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/protocol/message.hpp"

namespace tindral::plugin::parley {

std::string encode_content_parts(const std::vector<ContentPart>& parts);

/// Nothing unless the text is a JSON array. An element that cannot be read becomes a notice, so
/// that the rest of the message survives.
std::optional<std::vector<ContentPart>> decode_content_parts(std::string_view text);

}  // namespace tindral::plugin::parley
