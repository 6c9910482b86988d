#include "parley/storage/chat_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "parley/protocol/content_parts.hpp"
#include "parley/storage/paths.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

// The tables as they were first made; kMigrations changes them.
constexpr const char* kSchema = R"(
    CREATE TABLE IF NOT EXISTS conversations (
        id                 INTEGER PRIMARY KEY,
        kind               INTEGER NOT NULL,
        remote_node_id     INTEGER,
        title              TEXT    NOT NULL,
        created_at_ms      INTEGER NOT NULL,
        updated_at_ms      INTEGER NOT NULL,
        last_message_at_ms INTEGER NOT NULL DEFAULT 0,
        unread_count       INTEGER NOT NULL DEFAULT 0,
        draft_text         TEXT    NOT NULL DEFAULT '',
        draft_cursor_byte  INTEGER NOT NULL DEFAULT 0,
        last_preview       TEXT    NOT NULL DEFAULT '');
    CREATE TABLE IF NOT EXISTS messages (
        id              INTEGER PRIMARY KEY,
        conversation_id INTEGER NOT NULL,
        sender_node_id  INTEGER NOT NULL,
        sender_name     TEXT    NOT NULL,
        created_at_ms   INTEGER NOT NULL,
        kind            INTEGER NOT NULL,
        delivery_state  INTEGER NOT NULL,
        payload_json    TEXT    NOT NULL,
        FOREIGN KEY(conversation_id) REFERENCES conversations(id));
    CREATE TABLE IF NOT EXISTS peers_cache (
        node_id      INTEGER PRIMARY KEY,
        display_name TEXT    NOT NULL,
        last_seen_ms INTEGER NOT NULL,
        capabilities INTEGER NOT NULL DEFAULT 0))";

// The one at index N takes a database from version N, its user_version, to N + 1.
constexpr const char* kMigrations[] = {
    // History goes in the order in which this device stored it, since the clocks of senders
    // differ. What was stored before keeps the order in which it was shown: by time stamp.
    R"(
    ALTER TABLE messages ADD COLUMN stored_order INTEGER NOT NULL DEFAULT 0;
    UPDATE messages SET stored_order = earlier.position
        FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY created_at_ms, id) AS position
              FROM messages) AS earlier
        WHERE messages.id = earlier.id;
    DROP INDEX IF EXISTS idx_messages_conv_time;
    CREATE INDEX idx_messages_conv_order ON messages(conversation_id, stored_order);
    CREATE INDEX idx_messages_order ON messages(stored_order))",
};

constexpr const char* kUpsertConversation = R"(
    INSERT INTO conversations VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)
    ON CONFLICT(id) DO UPDATE SET
        kind = ?2, remote_node_id = ?3, title = ?4, updated_at_ms = ?6, unread_count = ?8,
        last_message_at_ms = MAX(last_message_at_ms, ?7),
        last_preview = IIF(?11 = '', last_preview, ?11))";

// Those with the latest stored message first, then those without one.
constexpr const char* kConversations = R"(
    SELECT * FROM conversations
    ORDER BY (SELECT MAX(stored_order) FROM messages WHERE conversation_id = conversations.id)
             DESC NULLS LAST,
             last_message_at_ms DESC)";

constexpr const char* kSaveMessage = R"(
    INSERT OR IGNORE INTO messages (id, conversation_id, sender_node_id, sender_name,
                                    created_at_ms, kind, delivery_state, payload_json, stored_order)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,
            (SELECT IFNULL(MAX(stored_order), 0) + 1 FROM messages)))";

constexpr const char* kUndelivered = R"(
    SELECT id, conversation_id, sender_node_id, sender_name, created_at_ms, kind, delivery_state,
           payload_json
    FROM messages WHERE sender_node_id = ?1 AND delivery_state IN (0, 1) AND created_at_ms >= ?2
    ORDER BY stored_order DESC LIMIT ?3)";

constexpr const char* kNewestMessages = R"(
    SELECT id, conversation_id, sender_node_id, sender_name, created_at_ms, kind, delivery_state,
           payload_json
    FROM messages WHERE conversation_id = ?1 AND created_at_ms <= ?2
    ORDER BY stored_order DESC LIMIT ?3)";

// What a file must hold to be taken for a history: the tables of the first version, here and in
// the attachment store, with the columns that they had then.
constexpr std::string_view kConversationColumns[] = {"id",
                                                     "kind",
                                                     "remote_node_id",
                                                     "title",
                                                     "created_at_ms",
                                                     "updated_at_ms",
                                                     "last_message_at_ms",
                                                     "unread_count",
                                                     "draft_text",
                                                     "draft_cursor_byte",
                                                     "last_preview"};
constexpr std::string_view kMessageColumns[] = {
    "id",   "conversation_id", "sender_node_id", "sender_name", "created_at_ms",
    "kind", "delivery_state",  "payload_json"};
constexpr std::string_view kPeerCacheColumns[] = {"node_id", "display_name", "last_seen_ms",
                                                  "capabilities"};
constexpr std::string_view kBlobColumns[] = {"id",        "local_path",    "filename", "mime_type",
                                             "byte_size", "created_at_ms", "status"};
constexpr std::string_view kPreviewColumns[] = {"source_blob_id", "preview_blob_id"};
constexpr sql::TableShape kTables[] = {
    {"conversations", kConversationColumns}, {"messages", kMessageColumns},
    {"peers_cache", kPeerCacheColumns},      {"blobs", kBlobColumns},
    {"blob_previews", kPreviewColumns},
};
constexpr std::string_view kOrderColumn[] = {"stored_order"};

bool is_history(const sql::Database& database) {
    // The column that the first migration added must be there in a file that says it has it.
    return sql::holds_only(database, kTables) &&
           (database.user_version() == 0 || database.has_columns("messages", kOrderColumn));
}

/// Calls `use` with the conversation's members in the order of the table's columns.
template <class Record, class Use>
bool with_columns(Record& c, Use use) {
    return use(c.id, c.kind, c.remote_node_id, c.title, c.created_at_ms, c.updated_at_ms,
               c.last_message_at_ms, c.unread_count, c.draft.text, c.draft.cursor_byte,
               c.last_preview);
}

/// The value if it is one of the enumerators from 0 to `last`, else the first.
template <class Enum>
Enum known_or_first(Enum value, Enum last) {
    return value >= Enum{} && value <= last ? value : Enum{};
}

}  // namespace

std::filesystem::path default_db_path(NodeId node) {
    const bool shared = *sdk::or_empty(std::getenv("TINDRAL_CHAT_SHARED_DB")) == '1';
    return data_file(shared ? "parley.db" : "parley_" + to_string(node) + ".db");
}

bool ChatStore::open(const std::filesystem::path& path) {
    make_folders(path.parent_path());
    return db_.open(path, is_history);
}

bool ChatStore::init_schema() {
    return sql::migrate(db_, kSchema, kMigrations);
}

bool ChatStore::upsert_conversation(const Conversation& conversation) {
    return with_columns(conversation, [this](const auto&... all) {
        return db_.prepared(kUpsertConversation).bind(all...).run();
    });
}

std::optional<std::vector<Conversation>> ChatStore::load_conversations() const {
    sql::Query query = db_.prepared(kConversations);
    std::vector<Conversation> conversations;
    Conversation row;
    row.kept = true;
    while (with_columns(row, [&](auto&... all) { return query.read_row(all...); })) {
        conversations.push_back(row);
    }
    return query.failed() ? std::nullopt : std::optional(std::move(conversations));
}

bool ChatStore::update_unread(ConversationId id, std::uint32_t count) {
    return db_.prepared("UPDATE conversations SET unread_count = ?2 WHERE id = ?1")
        .bind(id, count)
        .run();
}

bool ChatStore::update_last_message(ConversationId id, std::uint64_t time_ms,
                                    std::string_view preview) {
    return db_
        .prepared(
            "UPDATE conversations SET last_message_at_ms = ?2, updated_at_ms = ?2, "
            "last_preview = ?3 WHERE id = ?1")
        .bind(id, time_ms, preview)
        .run();
}

bool ChatStore::delete_conversation(ConversationId id) {
    sql::Transaction transaction(db_);
    return db_.prepared("DELETE FROM messages WHERE conversation_id = ?1").bind(id).run() &&
           db_.prepared("DELETE FROM conversations WHERE id = ?1").bind(id).run() &&
           transaction.commit();
}

bool ChatStore::save_message(const Message& message) {
    return db_.prepared(kSaveMessage)
        .bind(message.id, message.conversation, message.sender, message.sender_name,
              message.timestamp_ms, known_or_first(message.kind, MessageKind::CommandResult),
              message.delivery, encode_content_parts(message.parts))
        .run();
}

std::optional<std::vector<Message>> ChatStore::load_messages(ConversationId id, int limit,
                                                             std::uint64_t before_ms) const {
    constexpr std::uint64_t kEndOfTime = std::numeric_limits<std::int64_t>::max();
    sql::Query query = db_.prepared(kNewestMessages);
    query.bind(id, before_ms == 0 ? kEndOfTime : before_ms - 1, limit);
    return read_messages(query);
}

std::vector<Message> ChatStore::load_undelivered(NodeId sender, std::uint64_t since_ms,
                                                 int limit) const {
    sql::Query query = db_.prepared(kUndelivered);
    query.bind(sender, since_ms, limit);
    return read_messages(query).value_or(std::vector<Message>());
}

std::optional<std::vector<Message>> ChatStore::read_messages(sql::Query& query) {
    std::vector<Message> messages;
    Message row;
    std::string payload;
    while (query.read_row(row.id, row.conversation, row.sender, row.sender_name, row.timestamp_ms,
                          row.kind, row.delivery, payload)) {
        row.kind = known_or_first(row.kind, MessageKind::CommandResult);
        row.delivery = known_or_first(row.delivery, DeliveryState::Failed);
        row.parts = decode_content_parts(payload).value_or(std::vector<ContentPart>());
        messages.push_back(row);
    }
    if (query.failed()) {
        return std::nullopt;
    }
    std::ranges::reverse(messages);
    return messages;
}

bool ChatStore::has_message(MessageId id, ConversationId conversation) const {
    return db_.prepared("SELECT 1 FROM messages WHERE id = ?1 AND conversation_id = ?2")
        .bind(id, conversation)
        .finds_a_row();
}

bool ChatStore::mark_message_delivery(MessageId id, DeliveryState state) {
    DeliveryState stored{};
    const bool found =
        db_.prepared("SELECT delivery_state FROM messages WHERE id = ?1").bind(id).read_row(stored);
    return found && delivery_may_change(known_or_first(stored, DeliveryState::Failed), state) &&
           db_.prepared("UPDATE messages SET delivery_state = ?2 WHERE id = ?1")
               .bind(id, state)
               .run();
}

bool ChatStore::save_draft(ConversationId id, const Draft& draft) {
    return db_
        .prepared("UPDATE conversations SET draft_text = ?2, draft_cursor_byte = ?3 WHERE id = ?1")
        .bind(id, draft.text, draft.cursor_byte)
        .run();
}

Draft ChatStore::load_draft(ConversationId id) const {
    Draft draft;
    db_.prepared("SELECT draft_text, draft_cursor_byte FROM conversations WHERE id = ?1")
        .bind(id)
        .read_row(draft.text, draft.cursor_byte);
    return draft;
}

bool ChatStore::save_peer_cache(NodeId node, std::string_view display_name,
                                std::uint64_t last_seen_ms, std::uint32_t capabilities) {
    return db_.prepared("INSERT OR REPLACE INTO peers_cache VALUES (?1, ?2, ?3, ?4)")
        .bind(node, display_name, last_seen_ms, capabilities)
        .run();
}

}  // namespace tindral::plugin::parley
