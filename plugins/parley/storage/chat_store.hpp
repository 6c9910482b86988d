#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "parley/protocol/message.hpp"
#include "parley/storage/conversation.hpp"
#include "parley/storage/sqlite.hpp"

namespace tindral::plugin::parley {

/// One database for each node id, unless TINDRAL_CHAT_SHARED_DB begins with "1".
std::filesystem::path default_db_path(NodeId node);

/// The chat history. While it is closed it finds nothing and every change fails; a change that
/// matches no row succeeds.
class ChatStore {
public:
    /// Makes the folders that lead to the file. A file that is damaged or not a history is set
    /// aside, and a new one made in its place.
    bool open(const std::filesystem::path& path);
    /// Creates the tables, or brings those of an earlier version up to date.
    bool init_schema();
    void close() { db_.close(); }
    bool is_open() const { return db_.is_open(); }

    /// The attachment store keeps its tables here too.
    sql::Database& database() { return db_; }
    const sql::Database& database() const { return db_; }

    /// Of a stored conversation it keeps the creation time and the draft, never turns the time of
    /// the last message back, and never empties the preview.
    bool upsert_conversation(const Conversation& conversation);
    /// The one whose latest message was stored last comes first. Nothing when the rows cannot
    /// all be read, as from a damaged file.
    std::optional<std::vector<Conversation>> load_conversations() const;
    bool update_unread(ConversationId id, std::uint32_t count);
    bool update_last_message(ConversationId id, std::uint64_t time_ms, std::string_view preview);
    /// With its messages; their attachments stay.
    bool delete_conversation(ConversationId id);

    /// Its conversation must be stored. A message whose id is taken is ignored.
    bool save_message(const Message& message);
    /// The `limit` messages stored last, or the last of those whose time stamp is before
    /// `before_ms`, in the order in which they were stored. The time stamp is the sender's, whose
    /// clock may be off. Nothing when the rows cannot all be read.
    std::optional<std::vector<Message>> load_messages(ConversationId id, int limit,
                                                      std::uint64_t before_ms = 0) const;
    bool has_message(MessageId id, ConversationId conversation) const;
    /// The `limit` latest of the sender's messages written since `since_ms` that were not
    /// delivered, nor failed, in the order in which they were stored.
    std::vector<Message> load_undelivered(NodeId sender, std::uint64_t since_ms, int limit) const;
    /// False also when delivery may not change that way.
    bool mark_message_delivery(MessageId id, DeliveryState state);

    bool save_draft(ConversationId id, const Draft& draft);
    Draft load_draft(ConversationId id) const;

    bool save_peer_cache(NodeId node, std::string_view display_name, std::uint64_t last_seen_ms,
                         std::uint32_t capabilities);

private:
    /// Newest first in the query, oldest first in the result.
    static std::optional<std::vector<Message>> read_messages(sql::Query& query);

    sql::Database db_;
};

}  // namespace tindral::plugin::parley
