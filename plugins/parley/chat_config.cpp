#include "parley/chat_config.hpp"

#include <cstdlib>

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr std::size_t kMaxUsernameBytes = 48;

constexpr const char* kUsernameKey = "username";
constexpr const char* kOldUsernameKey = "node_name";
constexpr const char* kRoomKey = "room";
constexpr const char* kPolicyKey = "unknown_peer_policy";
constexpr const char* kAutoDisconnect = "auto_disconnect";

Json object_or_empty(std::string_view text) {
    const Json value = parse_json(text).value_or(Json());
    return value.is_object() ? value : Json::object();
}

}  // namespace

std::string fallback_host_name() {
    const std::string name = sdk::or_empty(std::getenv("HOSTNAME"));
    return name.empty() ? ChatRuntimeConfig().username : name;
}

std::string sanitize_username(std::string_view input) {
    std::string printable(input);
    std::erase_if(printable, [](unsigned char c) { return c < ' ' || c == 0x7F; });
    const std::string_view name = sdk::cut_utf8(sdk::trim(printable), kMaxUsernameBytes);
    return name.empty() ? fallback_host_name() : std::string(name);
}

ChatRuntimeConfig load_runtime_config_from_json(std::string_view text) {
    const Json stored = object_or_empty(text);
    const std::string name = member_or(stored, kUsernameKey, "");

    ChatRuntimeConfig config;
    config.username =
        sanitize_username(name.empty() ? member_or(stored, kOldUsernameKey, "") : name);
    config.room = member_or(stored, kRoomKey, config.room);
    if (member_or(stored, kPolicyKey, "") == kAutoDisconnect) {
        config.unknown_peer_policy = UnknownPeerPolicy::AutoDisconnect;
    }
    return config;
}

std::string build_persist_json(const ChatRuntimeConfig& config, std::string_view existing) {
    Json stored = object_or_empty(existing);
    stored.erase(kOldUsernameKey);
    stored[kUsernameKey] = config.username;
    stored[kRoomKey] = config.room;
    stored[kPolicyKey] = config.unknown_peer_policy == UnknownPeerPolicy::AutoDisconnect
                             ? kAutoDisconnect
                             : "prompt";
    return dump_json(stored);
}

}  // namespace tindral::plugin::parley
