/*
 * Calls the operations a host offers its plugins through a plugin's own client, then checks the
 * answers or the host's side: its log, its notices and its event bus. The fixture makes a host and
 * a client named "test" for each test, so no test sees another's log lines. Two tests also fill a
 * Journal of their own to reach its bounds in entries and in bytes. Key combinations are parsed
 * without a host.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "support/test_host.hpp"

namespace tindral::host {
namespace {

class HostServices : public testing::Test {
protected:
    test::TestHost host;
    sdk::Host plugin = host.client("test");
};

TEST_F(HostServices, OffersEveryOperationButThoseThatNeedOpenGl) {
#define TINDRAL_HOST_OPERATION(name, result) \
    EXPECT_EQ(host.api.name == nullptr, std::string_view(#name).starts_with("fx_")) << #name;
#include "sdk/host_operations.def"
}

TEST_F(HostServices, EachPluginWritesItsOwnConfiguration) {
    plugin.config_set(R"({"a":1})", TINDRAL_CONFIG_WRITE_NOW);
    EXPECT_EQ(plugin.config_get("other"), nullptr);
    EXPECT_EQ(plugin.config_get("../plugins/test"), nullptr);

    // This host starts while the first still runs and reads the same stored settings, so the value
    // must be written by the call itself and not at the first host's exit.
    test::TestHost second;
    EXPECT_STREQ(second.client("other").config_get("test"), R"({"a":1})");
}

TEST_F(HostServices, VaultKeepsNamespacesApart) {
    ASSERT_EQ(plugin.vault_store("one", "key", "secret"), TINDRAL_VAULT_OK);
    EXPECT_EQ(plugin.vault_has("two", "key"), TINDRAL_VAULT_ABSENT);

    char* value = nullptr;
    ASSERT_EQ(plugin.vault_load("one", "key", &value), TINDRAL_VAULT_OK);
    EXPECT_STREQ(value, "secret");
    plugin.vault_free(value);

    EXPECT_EQ(plugin.vault_delete("one", "key"), TINDRAL_VAULT_OK);
    EXPECT_EQ(plugin.vault_delete("one", "key"), TINDRAL_VAULT_ABSENT);
    // The pointer still holds the address freed above, so the null check after this call proves
    // that a failed load overwrites it.
    EXPECT_EQ(plugin.vault_load("one", "key", &value), TINDRAL_VAULT_ABSENT);
    EXPECT_EQ(value, nullptr);
}

TEST_F(HostServices, AnEventSkipsSubscriptionsThatEndedWhileItWasRaised) {
    // The callback is a plain function pointer and cannot capture, so the counters are static, and
    // they are reset because statics outlive a repeated run. A counter's address is also the user
    // pointer that tells its subscription from the other.
    static int first;
    static int second;
    first = second = 0;
    const TindralEventFn count = [](TindralHost* raw, const char* event, const char*, void* user) {
        ++*static_cast<int*>(user);
        // Ends the second subscription while the first is being served. The second is still due in
        // the same raise and must be skipped, which leaves the counts at 1 and 0.
        raw->api->unsubscribe_event(raw, event, &second);
    };
    plugin.subscribe_event("theme.changed", count, &first);
    plugin.subscribe_event("theme.changed", count, &second);

    host.events.raise("other", "");
    host.events.raise("theme.changed", "");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(HostServices, NoticesTakeSecondsOrMillisecondsAndTheLogIsBounded) {
    plugin.notify("Title", "short", "warn", 3, 0);
    plugin.notify("Title", "long", "error", 5000, 0);
    const std::vector<Entry> notices = host.notices.entries();
    EXPECT_EQ(notices.at(0).text(), "[warn] Title: short");
    EXPECT_EQ(notices.at(0).shown_for.count(), 3);
    EXPECT_EQ(notices.at(1).shown_for.count(), 5);

    Journal journal(/*echo=*/false);
    // The bound is inclusive, so one entry more than the capacity is added: "0" is pushed out and
    // "1" becomes the oldest.
    for (std::size_t i = 0; i <= Journal::kCapacity; ++i) {
        journal.add({.message = std::to_string(i)});
    }
    EXPECT_EQ(journal.entries().front().message, "1");
}

TEST_F(HostServices, LogLinesCannotForgeLinesOrSteerTheTerminal) {
    // Control characters and the marks that reorder text become visible escapes. In the second
    // case 0xE2 opens a three-byte character that the newline does not continue, so the newline
    // must still be escaped. The last case shows that ordinary UTF-8 and stray bytes pass
    // unchanged.
    const std::pair<std::string, std::string> lines[] = {
        {"one\n[error] host: forged", "one\\n[error] host: forged"},
        {"one\xe2\n[error] host: forged", "one\xe2\\n[error] host: forged"},
        {"\x1b]0;title\x07\x1b[2J\r\tend\x7f", "\\x1b]0;title\\x07\\x1b[2J\\r\\tend\\x7f"},
        {"abc\u202edcba \u2066x\u2069 \u0085", "abc\\u202edcba \\u2066x\\u2069 \\u0085"},
        {"Zoë → 日本 \xff\xc3", "Zoë → 日本 \xff\xc3"},
    };
    for (const auto& [given, written] : lines) {
        plugin.log_info(given);
        EXPECT_EQ(host.log.entries().back().message, written);
    }
    plugin.notify("Title", "two\nlines", "info", 3, 0);
    EXPECT_EQ(host.notices.entries().back().message, "two\nlines");
}

TEST_F(HostServices, TheLogAndTheNoticesAreBoundedInBytes) {
    const std::string huge = "é" + std::string(1 << 20, 'x');
    plugin.log_warn(huge);
    plugin.notify("Title", huge, "info", 3, 0);
    const std::string line = host.log.entries().back().message;
    EXPECT_EQ(line.size(), Journal::kLongestLine);
    EXPECT_TRUE(line.starts_with("éxxx") && line.ends_with("x [cut]")) << line.substr(0, 10);
    EXPECT_EQ(host.notices.entries().back().message.size(), Journal::kLongestNotice);

    // Escaping cannot take a line past its bound, nor a cut split a character.
    plugin.log_info(std::string(Journal::kLongestLine, '\x01'));
    EXPECT_EQ(host.log.entries().back().message.size(), Journal::kLongestLine);
    EXPECT_EQ(cut("aé", 8), "aé");
    // The text has 9 bytes. The 6 bytes of " [cut]" leave room for 2, the second of which would be
    // half of an é, so one letter is kept and the result has 7 bytes.
    EXPECT_EQ(cut("aéééé", 8), "a [cut]");

    Journal journal(/*echo=*/false);
    for (int i = 0; i < 2000; ++i) {
        journal.add({.message = std::string(Journal::kLongestLine, 'y')});
    }
    std::size_t bytes = 0;
    for (const Entry& entry : journal.entries()) {
        bytes += entry.message.size();
    }
    EXPECT_LE(bytes, Journal::kCapacityBytes);
    // Fails if more old lines were dropped than needed: with lines of one length, the room left
    // over is smaller than one line.
    EXPECT_GT(bytes, Journal::kCapacityBytes - Journal::kLongestLine);
}

TEST_F(HostServices, DebugLinesAreKeptOnlyWhenAskedFor) {
    plugin.log_debug("one for each message");
    plugin.log_info("started");
    EXPECT_FALSE(host.log.contains("one for each message"));
    EXPECT_TRUE(host.log.contains("started"));

    Journal wanted(/*echo=*/false, /*keep_debug=*/true);
    wanted.add({.level = Level::Debug, .source = "test", .message = "kept"});
    EXPECT_EQ(wanted.entries().at(0).text(), "[debug] test: kept");
}

TEST_F(HostServices, OpensWebAddressesOnly) {
    plugin.open_url("file:///etc/passwd");
    plugin.open_url("http://127.0.0.1/login");
    EXPECT_FALSE(host.log.contains("Opening file:"));
    EXPECT_TRUE(host.log.contains("Opening http://127.0.0.1/login"));
}

TEST_F(HostServices, FileOperationsStayWithinTheCallersBuffers) {
    const test::TempDir dir;
    const std::string file = test::write_file(dir / "b.txt", "12345");
    test::write_file(dir / "a/inner", "");
    const std::string pipe = dir / "c.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    std::array<TindralDirEntry, 2> entries{};
    ASSERT_EQ(plugin.fs_list_dir(dir.path().c_str(), entries.data(), 2), 2);
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_STREQ(entries[1].name, "b.txt");
    EXPECT_EQ(plugin.fs_list_dir(file, entries.data(), 2), -1);

    TindralFileStat status{};
    ASSERT_EQ(plugin.fs_stat(file, &status), 0);
    EXPECT_EQ(status.size, 5U);

    std::string text = "....";
    EXPECT_EQ(plugin.fs_read_file(file, text.data(), 3), 3);
    EXPECT_EQ(text, "123.");
    // A plain open of a pipe for reading waits for a writer, and there is none here, so a host
    // that did so would hang the test.
    EXPECT_EQ(plugin.fs_read_file(pipe, text.data(), 3), -1);
}

TEST(Keys, CombinationsAreParsedWhateverTheirCase) {
    const std::tuple<const char*, int, int> cases[] = {
        {"n", 'N', 0},
        {"enter", TINDRAL_KEY_ENTER, 0},
        {"Ctrl+Shift+]", ']', TINDRAL_MOD_CONTROL | TINDRAL_MOD_SHIFT},
        {"Alt++", '+', TINDRAL_MOD_ALT},
    };
    for (const auto& [text, key, mods] : cases) {
        const KeyEvent event = parse_keys(text).value_or(KeyEvent{});
        EXPECT_EQ(std::pair(event.key, event.mods), std::pair(key, mods)) << text;
    }
    for (const char* text : {"", "Ctrl+", "Hyper+K", "Nonsense"}) {
        EXPECT_FALSE(parse_keys(text)) << text;
    }
}

}  // namespace
}  // namespace tindral::host
