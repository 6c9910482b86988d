/*
 * Checks how stored JSON text becomes settings or a pane's state, and how both are written back.
 * Settings are read with names cleaned, cut or replaced by a fallback, and are written over the
 * old text so that unknown keys stay. A pane's state must survive encoding and decoding unchanged,
 * and a broken text must still yield the parts that can be read.
 */
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "parley/chat_config.hpp"
#include "parley/pane_state.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::parley {
namespace {

TEST(Config, TheUserNameIsCleanedOrFallsBack) {
    const test::ScopedEnv name("HOSTNAME", "box");
    const std::string long_name = std::string(47, 'x');
    // A username of blanks alone goes to HOSTNAME although node_name holds "old", while one of the
    // wrong type lets node_name serve. In the last row 47 bytes and the two of ë make 49, one over
    // the limit of 48, so the whole letter goes rather than half of it.
    for (const auto& [stored, username] : std::vector<std::pair<std::string, std::string>>{
             {"", "box"},
             {"[1", "box"},
             {R"({"username":" A\tn\u007fn "})", "Ann"},
             {R"({"username":" \t ","node_name":"old"})", "box"},
             {R"({"username":7,"node_name":"old"})", "old"},
             {R"({"username":")" + long_name + R"(ë"})", long_name}}) {
        EXPECT_EQ(load_runtime_config_from_json(stored).username, username) << stored;
    }
    // A desktop session does not export HOSTNAME: the machine's own name serves.
    const test::ScopedEnv no_name("HOSTNAME", std::nullopt);
    const std::string machine = read_file("/proc/sys/kernel/hostname").value();
    EXPECT_EQ(sanitize_username(""), machine.substr(0, machine.find('\n')).substr(0, 48));
}

TEST(Config, ARoomNameIsKeptShort) {
    const std::string long_room(300, 'r');
    EXPECT_EQ(load_runtime_config_from_json(R"({"room":")" + long_room + R"("})").room,
              long_room.substr(0, 256));
}

TEST(Config, WritingKeepsWhatItDoesNotKnow) {
    const char* stored =
        R"({"node_name":"Zoë","other":[1],"room":"","unknown_peer_policy":"auto_disconnect"})";
    EXPECT_EQ(
        build_persist_json(load_runtime_config_from_json(stored), stored),
        R"({"other":[1],"room":"","unknown_peer_policy":"auto_disconnect","username":"Zoë"})");
    // The stored text is an array, so it has no keys to keep, and the byte 0xFF, which is never
    // valid UTF-8, is written as the replacement character.
    EXPECT_EQ(build_persist_json({.username = "\xFF"}, "[]"),
              R"({"room":"main","unknown_peer_policy":"prompt","username":"�"})");
}

TEST(PaneState, SurvivesAnyText) {
    EXPECT_EQ(encode_pane_state("a\"b", 3, {}), R"({"room":"a\"b","scroll_offset":3})");
    const Draft draft{"two\nlines\t\\n \"room\":\"x\" ✓\r", 4};
    EXPECT_EQ(decode_pane_state(encode_pane_state("a\"b\\", 3, draft).c_str()),
              (PaneState{"a\"b\\", 3, draft}));
}

TEST(PaneState, ADamagedTextGivesWhatIsIntact) {
    EXPECT_EQ(decode_pane_state(nullptr), PaneState{});
    // The text ends in the middle of an escape and the room is a number, so both fall back to
    // their defaults while the offset of -2 is still read.
    EXPECT_EQ(decode_pane_state(R"({"room":5,"scroll_offset":-2,"draft":"open\)"),
              PaneState{.scroll_offset = -2});
    // With no cursor stored, the cursor goes to the end of the text, which is 3 for "abc".
    EXPECT_EQ(decode_pane_state(R"({"draft" : "abc")").draft, (Draft{"abc", 3}));
}

}  // namespace
}  // namespace tindral::plugin::parley
