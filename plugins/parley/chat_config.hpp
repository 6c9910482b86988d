// The settings that the host keeps for the plugin: user name, room and the policy for strangers.
#pragma once

#include <string>
#include <string_view>

#include "parley/protocol/chat_model.hpp"

namespace tindral::plugin::parley {

/// HOSTNAME, else the machine's host name, else "Tindral".
std::string fallback_host_name();

/// At most 256 bytes of the room's name, ending on a whole character, so that what the chat keeps
/// in the host's settings and pane state stays small.
std::string bounded_room(std::string_view room);

/// At most 48 bytes, without control characters or outer spaces; the host name if nothing is left.
std::string sanitize_username(std::string_view input);

/// Whatever the text lacks, or holds in the wrong form, keeps its default.
ChatRuntimeConfig load_runtime_config_from_json(std::string_view text);

/// Keeps the keys of `existing` that are not ours.
std::string build_persist_json(const ChatRuntimeConfig& config, std::string_view existing);

}  // namespace tindral::plugin::parley
