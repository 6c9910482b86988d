/*
 * Turns the JSON that the host stores into a ChatRuntimeConfig and back. Loading bounds the name
 * and the room and falls back to defaults; saving starts from the existing object and replaces the
 * chat's own keys. The two share the key names below.
 */
#include "parley/chat_config.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr std::size_t kMaxUsernameBytes = 48;
constexpr std::size_t kMaxRoomBytes = 256;

constexpr const char* kUsernameKey = "username";
constexpr const char* kOldUsernameKey = "node_name";
constexpr const char* kRoomKey = "room";
constexpr const char* kPolicyKey = "unknown_peer_policy";
constexpr const char* kAutoDisconnect = "auto_disconnect";

// Text that does not parse, or parses to something other than an object, counts as an empty
// object, so callers can look up keys without a check.
Json object_or_empty(std::string_view text) {
    const Json value = parse_json(text).value_or(Json());
    return value.is_object() ? value : Json::object();
}

}  // namespace

std::string fallback_host_name() {
    std::string name = sdk::or_empty(std::getenv("HOSTNAME"));
    // A desktop session does not export HOSTNAME.
    if (std::array<char, 256> machine{};
        name.empty() && ::gethostname(machine.data(), machine.size() - 1) == 0) {
        // The buffer is zeroed and its last byte withheld from gethostname(), so the name ends in
        // a null even when it was cut.
        name = machine.data();
    }
    return name.empty() ? ChatRuntimeConfig().username : name;
}

std::string bounded_room(std::string_view room) {
    return std::string(sdk::cut_utf8(room, kMaxRoomBytes));
}

std::string sanitize_username(std::string_view input) {
    std::string printable(input);
    // The byte is taken as unsigned: as a signed char, 0xC3 would be -61, below a space, and
    // accented letters would be lost.
    std::erase_if(printable, [](unsigned char c) { return c < ' ' || c == 0x7F; });
    const std::string_view name = sdk::cut_utf8(sdk::trim(printable), kMaxUsernameBytes);
    return name.empty() ? std::string(sdk::cut_utf8(fallback_host_name(), kMaxUsernameBytes))
                        : std::string(name);
}

ChatRuntimeConfig load_runtime_config_from_json(std::string_view text) {
    const Json stored = object_or_empty(text);
    const std::string name = member_or(stored, kUsernameKey, "");

    ChatRuntimeConfig config;
    // The old key is read when the new one is missing or empty.
    config.username =
        sanitize_username(name.empty() ? member_or(stored, kOldUsernameKey, "") : name);
    config.room = bounded_room(member_or(stored, kRoomKey, config.room));
    if (member_or(stored, kPolicyKey, "") == kAutoDisconnect) {
        config.unknown_peer_policy = UnknownPeerPolicy::AutoDisconnect;
    }
    return config;
}

std::string build_persist_json(const ChatRuntimeConfig& config, std::string_view existing) {
    Json stored = object_or_empty(existing);
    // Left in place, the old name would return once the new one is empty.
    stored.erase(kOldUsernameKey);
    stored[kUsernameKey] = config.username;
    stored[kRoomKey] = config.room;
    // Loading knows just the auto_disconnect value; "prompt" reads back as the default policy.
    stored[kPolicyKey] = config.unknown_peer_policy == UnknownPeerPolicy::AutoDisconnect
                             ? kAutoDisconnect
                             : "prompt";
    return dump_json(stored);
}

}  // namespace tindral::plugin::parley
