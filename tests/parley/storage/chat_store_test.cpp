/*
 * Checks that the chat history on disk keeps its content, order and privacy through updates,
 * upgrades, damage and failed writes. A ChatStore is opened on a path and then given its schema; a
 * conversation must be stored before messages can be saved to it. Messages come back in the order
 * of storing, not by their time. A file that is damaged or belongs to another program is moved
 * aside whole and a new one takes its place, while a read that fails later gives no result instead
 * of a partial one.
 */
#include "parley/storage/chat_store.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "base/files.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;
using enum DeliveryState;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

// The highest bit is set, so SQLite, whose integers are signed, holds this id as
// -1152921504606846975, the number used in the SQL of the earlier version below.
constexpr ConversationId kAnn{0xF000000000000001};
constexpr ConversationId kBob{2};

// The id is the inverted time, so a later message has a smaller id, and an order by id would show
// up as wrong. The conversation plays no part in the id: the same time in two conversations gives
// the same id. The apostrophe would break SQL put together from plain text.
Message message_at(std::uint64_t time, ConversationId conversation = kAnn) {
    return {MessageId{~time},   conversation, NodeId{UINT64_MAX}, "Zoë", time, MessageKind::Normal,
            {TextPart{"it's"}}, Sending};
}

struct History : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(store.open(dir / "new" / "folder" / "chat.db") && store.init_schema());
        store.upsert_conversation({.id = kAnn});
        store.upsert_conversation({.id = kBob});
    }

    test::TempDir dir;
    ChatStore store;
};

TEST_F(History, AnUpsertNeverTakesBackWhatIsStored) {
    store.save_draft(kBob, {"draft", 2});
    store.update_last_message(kBob, 50, "preview");
    // Kind, peer, title, update time and unread count are taken over. The creation time stays 0
    // from SetUp, the last message time stays 50 because 30 is earlier, and the stored draft and
    // preview are not replaced by the ones given here.
    store.upsert_conversation({kBob, 1, NodeId{2}, "Bob", 10, 20, 30, 4, {"other", 0}, ""});

    Conversation expected{kBob, 1, NodeId{2}, "Bob", 0, 20, 50, 4, {"draft", 2}, "preview"};
    expected.kept = true;
    EXPECT_THAT(store.load_conversations().value(),
                ElementsAre(expected, Field(&Conversation::id, kAnn)));
    EXPECT_EQ(store.load_draft(kBob), expected.draft);
}

TEST_F(History, LoadsTheMessagesStoredLastInTheOrderOfStoringWhateverTheirTimes) {
    for (const std::uint64_t time : {3, 1, 5, 2, 4}) {
        ASSERT_TRUE(store.save_message(message_at(time)));
    }
    store.save_message(message_at(6, kBob));
    EXPECT_THAT(store.load_messages(kAnn, 2).value(), ElementsAre(message_at(2), message_at(4)));
    // The third argument is a time that the messages must lie before. Stored as 3, 1, 5, 2, 4,
    // those before 4 are 3, 1, 2, and the last two of them are 1 and 2.
    EXPECT_THAT(store.load_messages(kAnn, 2, 4).value(), ElementsAre(message_at(1), message_at(2)));
    // Bob comes first because his message was stored last.
    EXPECT_THAT(store.load_conversations().value(),
                ElementsAre(Field(&Conversation::id, kBob), Field(&Conversation::id, kAnn)));

    // This id already belongs to Ann's message of time 5. Saving it again reports success but
    // changes nothing: after Ann's conversation is deleted, Bob still has only the message of time
    // 6.
    EXPECT_TRUE(store.save_message(message_at(5, kBob)));
    // No conversation 9 exists, so the message is refused.
    EXPECT_FALSE(store.save_message(message_at(7, ConversationId{9})));
    EXPECT_TRUE(store.delete_conversation(kAnn));
    EXPECT_FALSE(store.has_message(message_at(5).id, kAnn));
    EXPECT_THAT(store.load_messages(kBob, 9).value(), ElementsAre(message_at(6, kBob)));
}

TEST(HistoryFile, OfAnEarlierVersionKeepsItsMessagesInTheOrderThatItShowed) {
    const test::TempDir dir;
    {
        sql::Database earlier;
        ASSERT_TRUE(earlier.open(dir / "chat.db"));
        // Bob's messages are inserted with the times 30, 10 and 20, so the order of their ids
        // differs from the order by time that has to be kept.
        ASSERT_TRUE(earlier.exec(R"(
            CREATE TABLE conversations (
                id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, remote_node_id INTEGER,
                title TEXT NOT NULL, created_at_ms INTEGER NOT NULL,
                updated_at_ms INTEGER NOT NULL, last_message_at_ms INTEGER NOT NULL DEFAULT 0,
                unread_count INTEGER NOT NULL DEFAULT 0, draft_text TEXT NOT NULL DEFAULT '',
                draft_cursor_byte INTEGER NOT NULL DEFAULT 0,
                last_preview TEXT NOT NULL DEFAULT '');
            CREATE TABLE messages (
                id INTEGER PRIMARY KEY, conversation_id INTEGER NOT NULL,
                sender_node_id INTEGER NOT NULL, sender_name TEXT NOT NULL,
                created_at_ms INTEGER NOT NULL, kind INTEGER NOT NULL,
                delivery_state INTEGER NOT NULL, payload_json TEXT NOT NULL,
                FOREIGN KEY(conversation_id) REFERENCES conversations(id));
            CREATE INDEX idx_messages_conv_time ON messages(conversation_id, created_at_ms);
            INSERT INTO conversations VALUES (2, 0, 2, 'Bob', 1, 1, 30, 1, 'draft', 5, 'last');
            INSERT INTO conversations VALUES (-1152921504606846975, 0, 0, 'Ann', 1, 1, 20, 0, '', 0, '');
            INSERT INTO messages VALUES (1, 2, 2, 'Bob', 30, 0, 3, '[{"type":"text","text":"c"}]');
            INSERT INTO messages VALUES (2, 2, 2, 'Bob', 10, 0, 3, '[{"type":"text","text":"a"}]');
            INSERT INTO messages VALUES (3, 2, 7, 'Zoë', 20, 0, 2, '[{"type":"text","text":"b"}]');
            INSERT INTO messages VALUES (4, -1152921504606846975, 7, 'Zoë', 20, 0, 0, '[]');)"));
    }
    ChatStore store;
    // Opening twice shows that the messages are put in order of time only once. The message saved
    // at the end of the first round has time 1; sorting again would move it before Ann's message
    // of time 20.
    for (int opened = 0; opened < 2; ++opened) {
        ASSERT_TRUE(store.open(dir / "chat.db") && store.init_schema());
        EXPECT_THAT(
            store.load_messages(kBob, 9).value(),
            ElementsAre(Field(&Message::timestamp_ms, 10), Field(&Message::timestamp_ms, 20),
                        Field(&Message::timestamp_ms, 30)));
        // The message of time 30 has the lowest id and was inserted first, yet it must be the last
        // one after the upgrade.
        EXPECT_EQ(message_text(store.load_messages(kBob, 1).value().at(0)), "c");
        EXPECT_EQ(store.load_draft(kBob), (Draft{"draft", 5}));
        store.save_message(message_at(opened + 1));
        store.close();
    }
    ASSERT_TRUE(store.open(dir / "chat.db") && store.init_schema());
    EXPECT_THAT(store.load_messages(kAnn, 9).value(),
                ElementsAre(Field(&Message::timestamp_ms, 20), message_at(1), message_at(2)));
    // Ann leads because her messages were stored last, although Bob's time of 30 is the latest in
    // the file.
    EXPECT_THAT(store.load_conversations().value(),
                ElementsAre(Field(&Conversation::id, kAnn), Field(&Conversation::id, kBob)));
}

TEST_F(History, DeliveryOnlyMovesForward) {
    const std::set<std::pair<DeliveryState, DeliveryState>> allowed{
        {Sending, Sent}, {Sending, Delivered}, {Sending, Failed}, {Sent, Delivered}};
    std::uint64_t time = 0;
    // Goes through all 16 pairs. Only four may change the row: a state never moves to itself, and
    // nothing leaves Delivered or Failed, so a late "sent" cannot undo a delivery.
    for (const DeliveryState from : {Sending, Sent, Delivered, Failed}) {
        for (const DeliveryState to : {Sending, Sent, Delivered, Failed}) {
            // A new time gives a new id, so each pair has its own row, and loading one message
            // returns the row just stored.
            Message message = message_at(++time);
            message.delivery = from;
            store.save_message(message);
            const bool moves = allowed.contains({from, to});
            EXPECT_EQ(store.mark_message_delivery(message.id, to), moves);
            EXPECT_EQ(store.load_messages(kAnn, 1).value().at(0).delivery, moves ? to : from);
        }
    }
}

TEST_F(History, ADamagedRowIsStillReturned) {
    store.save_message(message_at(1));
    // Neither number is a known value and the payload is not valid JSON. The row comes back as
    // Normal and Sending, with no parts, while sender, time and id stay intact.
    store.database().exec("UPDATE messages SET kind = 5, delivery_state = 9, payload_json = '{'");
    Message expected = message_at(1);
    expected.parts.clear();
    EXPECT_THAT(store.load_messages(kAnn, 9).value(), ElementsAre(expected));

    store.close();
    // A closed store gives no value, which differs from an empty list: the history is unknown, not
    // empty.
    EXPECT_EQ(store.load_messages(kAnn, 9), std::nullopt);
    EXPECT_FALSE(store.save_message(message_at(2)));
}

TEST_F(History, ThePeerCacheKeepsTheLatestSighting) {
    store.save_peer_cache(NodeId{1}, "old", 1, 0);
    store.save_peer_cache(NodeId{1}, "new", 2, 7);
    // group_concat joins all rows with commas, so a second row for the same node would show in the
    // text. "new27" is the new name, the time 2 and the capabilities 7.
    std::string rows;
    store.database()
        .prepared(
            "SELECT group_concat(display_name || last_seen_ms || capabilities) FROM peers_cache")
        .read_row(rows);
    EXPECT_EQ(rows, "new27");
}

TEST(HistoryFile, IsForItsOwnersEyesAloneEvenIfAnEarlierRunLeftItOpen) {
    const test::TempDir dir;
    const fs::path path = dir / "chat.db";
    // SQLite keeps recent changes in the -wal file and an index to them in -shm, so both need the
    // same protection as the database. The mode of an absent file reads as unknown, not 0600, so
    // the comparison also proves that all three exist.
    const auto modes = [&] {
        std::vector<int> found;
        for (const char* name : {"chat.db", "chat.db-wal", "chat.db-shm"}) {
            found.push_back(static_cast<int>(fs::status(dir / name).permissions()));
        }
        return found;
    };
    const std::vector<int> owner_only(3, 0600);

    // Stays open to the end, because SQLite removes the two companion files when the last
    // connection closes.
    ChatStore earlier;
    ASSERT_TRUE(earlier.open(path) && earlier.init_schema());
    ASSERT_TRUE(earlier.upsert_conversation({.id = kAnn}));
    EXPECT_EQ(modes(), owner_only);

    for (const char* name : {"chat.db", "chat.db-wal", "chat.db-shm"}) {
        fs::permissions(dir / name, fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::add);
    }
    ChatStore later;
    ASSERT_TRUE(later.open(path));
    EXPECT_EQ(modes(), owner_only);
    EXPECT_EQ(later.load_conversations().value().size(), 1);
}

TEST(HistoryFile, LeavesTheModeOfAFileThatACompanionsNameLinksTo) {
    const test::TempDir dir;
    const fs::path users = test::write_file(dir / "notes.txt", "mine");
    fs::permissions(users, fs::perms(0644));
    // Changing a mode follows links, so restricting a companion by its name alone would turn the
    // user's own file from 0644 into 0600.
    for (const char* companion : {"chat.db-wal", "chat.db-shm", "chat.db-journal"}) {
        fs::create_symlink(users, dir / companion);
        {
            ChatStore store;
            // The result is not checked: whether the store opens or refuses, the linked file must
            // keep its mode.
            store.open(dir / "chat.db");
            EXPECT_EQ(fs::status(users).permissions(), fs::perms(0644)) << companion;
        }
        fs::remove(dir / companion);
    }
}

/// Runs statements on a file as another program would, with none of the store's checks.
void run_sql(const fs::path& path, const char* statements) {
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(connection, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
}

/// A history of 60 long messages, closed, so that all of it is in the file itself.
void write_long_history(const fs::path& path) {
    // ASSERT_TRUE returns from the function that holds it, so it needs a void function and ends
    // only this helper, not the test that calls it.
    ChatStore store;
    ASSERT_TRUE(store.open(path) && store.init_schema());
    store.upsert_conversation({.id = kAnn});
    for (std::uint64_t time = 1; time <= 60; ++time) {
        Message message = message_at(time);
        message.parts = {TextPart{std::string(2000, 'a')}};
        ASSERT_TRUE(store.save_message(message));
    }
}

/// Overwrites a page in the middle of the file.
void damage(const fs::path& path) {
    const UniqueFd file = open_file(path, O_WRONLY);
    // Writes at byte 40,960. The 60 texts of 2000 bytes fill at least 120,000, so this lies well
    // inside the file, and the header on the first page stays valid.
    ASSERT_EQ(::pwrite(file.get(), std::string(4096, '\xFF').data(), 4096, 10 * 4096), 4096);
}

TEST(HistoryFile, ThatIsDamagedOrAnotherProgramsIsSetAsideUntouchedAndANewOneMade) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"tables of another program",
         [](const fs::path& path) {
             run_sql(path,
                     "PRAGMA user_version = 3; CREATE TABLE notes (body TEXT);"
                     "INSERT INTO notes VALUES ('mine');");
         }},
        {"a table of the same name",
         [](const fs::path& path) {
             run_sql(path, "CREATE TABLE messages (id INTEGER PRIMARY KEY, body TEXT);");
         }},
        {"a later version without its column",
         [](const fs::path& path) {
             // The version number promises a layout that the table does not have, so the number
             // alone must not be taken as proof that the file is ours.
             run_sql(path,
                     "PRAGMA user_version = 1; CREATE TABLE messages (id, conversation_id, "
                     "sender_node_id, sender_name, created_at_ms, kind, delivery_state, "
                     "payload_json);");
         }},
        {"no database at all",
         [](const fs::path& path) { test::write_file(path, std::string(8192, 'x')); }},
        {"a damaged page",
         [](const fs::path& path) {
             write_long_history(path);
             damage(path);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const test::TempDir dir;
        const fs::path path = dir / "chat.db";
        make(path);
        // Read before the store touches the file, so that the copy set aside can be compared byte
        // for byte.
        const std::optional<std::string> before = read_file(path);

        ChatStore store;
        ASSERT_TRUE(store.open(path) && store.init_schema());
        EXPECT_EQ(store.database().set_aside_as(), dir / "chat.db.damaged");
        EXPECT_EQ(read_file(dir / "chat.db.damaged"), before);
        // The replacement has to be a working store, not just an empty file.
        ASSERT_TRUE(store.upsert_conversation({.id = kAnn}) && store.save_message(message_at(1)));
        EXPECT_THAT(store.load_messages(kAnn, 9).value(), ElementsAre(message_at(1)));
    }
}

TEST(HistoryFile, OfOursIsKeptAsItIs) {
    const test::TempDir dir;
    write_long_history(dir / "chat.db");
    ChatStore store;
    ASSERT_TRUE(store.open(dir / "chat.db") && store.init_schema());
    // An empty path means that nothing was set aside.
    EXPECT_EQ(store.database().set_aside_as(), fs::path());
    EXPECT_EQ(store.load_messages(kAnn, 100).value().size(), 60);
}

TEST(HistoryFile, ThatCannotBeReadToTheEndGivesNoHistoryRatherThanAShortOne) {
    const test::TempDir dir;
    const fs::path path = dir / "chat.db";
    write_long_history(path);
    ChatStore store;
    // Opened while the file is still intact; if it were damaged first, opening would set it aside
    // and there would be nothing left to read.
    ASSERT_TRUE(store.open(path) && store.init_schema());
    store.database().exec("PRAGMA cache_size = 0");  // so that every page is read from the file
    damage(path);
    // Rows before the bad page can still be read, but returning them would pass off a part as the
    // whole history.
    EXPECT_EQ(store.load_messages(kAnn, 100), std::nullopt);
    EXPECT_THAT(store.database().problem(), testing::HasSubstr("malformed"));
}

TEST_F(History, AWriteThatFailsIsExplainedByItsOwnReasonWhateverTheRollbackSays) {
    // The transaction is never committed, so it rolls back when the lambda ends, after the result
    // is known. The reason is asked for only then, and the rollback must not have replaced it.
    const auto failed_write = [&] {
        sql::Transaction transaction(store.database());
        Message large = message_at(1);
        large.parts = {TextPart{std::string(4 << 20, 'x')}};
        return !store.save_message(large);
    };
    // Without this, the write could wait for the lock to be released instead of failing at once.
    store.database().set_lock_wait(0);
    sql::Database other;
    ASSERT_TRUE(other.open(dir / "new" / "folder" / "chat.db"));
    // BEGIN IMMEDIATE takes the write lock straight away, without any change being made.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    EXPECT_TRUE(failed_write());
    EXPECT_EQ(store.database().problem(), "database is locked");
    other.close();

    store.close();
    const test::SmallDisk disk(dir / "small");
    ASSERT_TRUE(store.open(dir / "small" / "chat.db") && store.init_schema());
    // The new file has no conversations yet. Without this one the message would be refused for
    // that reason and not for the lack of space.
    store.upsert_conversation({.id = kAnn});
    EXPECT_TRUE(failed_write());
    EXPECT_EQ(store.database().problem(), "no space left on device");
}

TEST(HistoryPath, IsPerDeviceUnlessShared) {
    const test::ScopedEnv home("HOME", "/h");
    EXPECT_EQ(default_db_path(NodeId{7}), "/h/.config/tindral/plugins/parley/parley_7.db");
    const test::ScopedEnv no_home("HOME", std::nullopt);
    const test::ScopedEnv shared("TINDRAL_CHAT_SHARED_DB", "10");
    // The shared name carries no node id, and with HOME unset the path is relative to the working
    // directory.
    EXPECT_EQ(default_db_path(NodeId{7}), "parley.db");
}

}  // namespace
}  // namespace tindral::plugin::parley
