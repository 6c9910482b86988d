/*
 * Takes what the transport reports, namely messages, typing, transfers and the list of peers, and
 * brings the store and the view in line with it. Posts from peers go through on_posts(), which
 * commits them to the store before show_post() puts them in the view; its result tells the
 * transport whether it may acknowledge them. Transfer events set the state of an attachment and
 * save a finished download. on_peers() gives each peer but ourselves a conversation, then drops
 * those that nothing holds any more. A conversation's kept flag says that it has a row in the
 * store.
 */
#include "parley/chat_app.hpp"
#include "parley/protocol/peer_text.hpp"
#include "parley/storage/downloads.hpp"

namespace tindral::plugin::parley {
namespace {

/// Outlasts the sender's repeats, so only a lost stop notice lets it run out.
constexpr Seconds kTypingShownFor{5};
constexpr int kDownloadNoticeSeconds = 5;

std::string title_for(const std::string& name) {
    return name.empty() ? "unknown" : name;
}

std::string outcome(bool ok) {
    return ok ? " ok=1" : " ok=0";
}

}  // namespace

void ChatApp::on_message(Message message) {
    if (message.kind == MessageKind::System) {
        // The transport's own notices are clean already; a peer may have sent anything, and as
        // often as it likes.
        const std::string text = message_text(message);
        if (message.sender == NodeId::None) {
            host_.log_info("transport: " + text);
        } else {
            host_.log_debug("transport: " + one_line(text));
        }
    } else if (message.sender == state_.runtime_config.node_id) {
        // A message from ourselves is a delivery report. The one made for an acknowledgement
        // carries just the id, sender and state, so nothing else of it may be stored.
        store_.mark_message_delivery(message.id, message.delivery);
        state_.update_message_delivery(message.id, message.delivery);
    } else {
        std::vector<Message> posts;
        posts.push_back(std::move(message));
        on_posts(std::move(posts));
    }
}

// All in one transaction, since a commit is what a post costs, and a peer decides how many come.
// Not kept, a post is not shown either: its sender sends it again, and then it comes once.
bool ChatApp::on_posts(std::vector<Message> posts) {
    std::vector<Message> fresh;
    bool stored = true;
    {
        sql::Transaction transaction(store_.database());
        for (Message& message : posts) {
            if (message.kind == MessageKind::System) {
                // This cannot lead back here, because on_message() merely logs a system message.
                on_message(std::move(message));
                continue;
            }
            // The conversation follows from the sender, whatever id the post carried. It is set
            // before the check below so that the log names it after a failure too.
            message.conversation = conversation_with(message.sender);
            // After a failure the loop goes on without storing, so that system notices are still
            // logged.
            if (!stored) {
                continue;
            }
            // A peer repeats a post whose acknowledgement it missed, and the transport forgets.
            if (store_.has_message(message.id, message.conversation)) {
                host_.log_debug("repeated message id=" + to_string(message.id));
                // A repeat leaves stored as it is. A batch of nothing but repeats thus returns
                // true, and the transport acknowledges them again.
                continue;
            }
            stored = store_post(message);
            if (stored) {
                fresh.push_back(std::move(message));
            }
        }
        stored = stored && transaction.commit();
    }
    note_stored(stored);
    // A peer decides how many posts there are, so only a failure gets a line of its own.
    for (const Message& message : stored ? fresh : posts) {
        const std::string line = "save_message id=" + to_string(message.id) +
                                 " conv=" + to_string(message.conversation) + outcome(stored);
        // After a failure this walks posts, some of which were moved from; only the ids and the
        // kind are read, and a move leaves those in place.
        if (stored) {
            host_.log_debug(line);
        } else if (message.kind != MessageKind::System) {
            host_.log_warn(line);
        }
    }
    if (!stored || fresh.empty()) {
        return stored;
    }
    // The posts are committed by now, so this second transaction covers just what showing them
    // writes. If it fails, that is noted, but the result stays true, since the posts need not come
    // again.
    sql::Transaction transaction(store_.database());
    for (const Message& message : fresh) {
        show_post(message);
    }
    note_stored(transaction.commit());
    return true;
}

bool ChatApp::store_post(const Message& message) {
    Conversation& conversation = state_.ensure_conversation(message.conversation, message.sender,
                                                            title_for(message.sender_name));
    // Zero means that no time is set yet, so the first post dates the conversation.
    if (conversation.created_at_ms == 0) {
        conversation.created_at_ms = conversation.updated_at_ms = message.timestamp_ms;
    }
    return keep_conversation(conversation) && store_.save_message(message);
}

void ChatApp::show_post(const Message& message) {
    Conversation& conversation = state_.ensure_conversation(message.conversation, message.sender,
                                                            title_for(message.sender_name));
    note_last_message(conversation, message.timestamp_ms, message_text(message));
    if (message.conversation == state_.selected_conversation_id()) {
        state_.append_message(to_chat_message(message, state_.runtime_config.node_id));
        panel_.request_scroll_to_end();
    } else {
        set_unread(conversation, conversation.unread_count + 1);
    }
}

void ChatApp::on_event(const TypingStartEvent& event) {
    // Each start sets the end anew: one at 10 s shows until 15 s, and a repeat at 12 s moves that
    // to 17 s, so a single lost repeat does not make the notice flicker.
    state_.set_conversation_typing(conversation_with(event.from), event.name,
                                   now_ + kTypingShownFor);
}

void ChatApp::on_event(const TypingStopEvent& event) {
    state_.clear_conversation_typing(conversation_with(event.from));
}

void ChatApp::on_event(const TransferProgressEvent& event) {
    const auto total = static_cast<double>(event.bytes_total);
    // A total of zero gives a progress of 0 instead of a division by zero; 3 of 4 bytes give 0.75.
    state_.update_attachment_progress(
        event.blob, total > 0 ? static_cast<double>(event.bytes_done) / total : 0);
}

void ChatApp::on_event(const TransferFailedEvent& event) {
    state_.update_attachment_status(event.blob, AttachmentStatus::Failed);
    host_.log_debug("transfer failed: " + one_line(event.reason));
    if (++failures_since_sweep_ >= kFailuresBetweenSweeps) {
        // The count restarts before the sweep, so one that fails is not tried again until as many
        // failures have come once more.
        failures_since_sweep_ = 0;
        if (!blob_store_.forget_unnamed(/*failed_only=*/true)) {
            host_.log_warn("Could not forget the failed attachments that no message names");
        }
    }
}

void ChatApp::on_event(const TransferCompleteEvent& event) {
    state_.update_attachment_status(event.blob, AttachmentStatus::None);
    const std::optional<BlobInfo> blob = blob_store_.get_info(event.blob);
    // The blob's own record decides, not the event: without a complete blob there is nothing to
    // save.
    const bool received = blob && blob->status == BlobStatus::Complete;
    if (received) {
        deliver_download(*blob);
        show_preview(blob->id);
    }
}

void ChatApp::deliver_download(const BlobInfo& blob) const {
    const std::optional<std::string> name = download_name(blob.filename);
    const std::filesystem::path folder = downloads_folder();
    if (const auto target = name ? save_download(blob, *name, folder) : std::nullopt) {
        // The name is taken from the saved file, which may differ from the one asked for. Names
        // are put on one line because the line break in the notice separates the name from the
        // path.
        const std::string saved_as = one_line(target->filename().string());
        notify("Received: " + one_line(*name) + "\n" + (folder / saved_as).string(), "info",
               kDownloadNoticeSeconds);
    } else {
        notify("Could not save " + (name ? one_line(*name) : "a file without a name") + " in " +
                   folder.string(),
               "warn", kDownloadNoticeSeconds);
    }
}

void ChatApp::on_peers(std::vector<PeerSummary> peers) {
    for (const NodeId node :
         trust_.review(peers, state_.runtime_config.unknown_peer_policy, now_)) {
        transport_->disconnect_peer(node);
    }
    // The new list has to be in place before idle conversations are dropped, since that looks up
    // their peers in it.
    state_.peers = std::move(peers);
    for (const PeerSummary& peer : state_.peers) {
        if (peer.state != PeerState::Self) {
            list_conversation_with(peer);
        }
    }
    drop_idle_conversations();
}

void ChatApp::list_conversation_with(const PeerSummary& peer) {
    Conversation& conversation =
        state_.ensure_conversation(conversation_with(peer.id), peer.id, "");
    if (const std::string title = title_for(peer.name); conversation.title != title) {
        conversation.title = title;
        // A conversation that is not kept changes its title in memory alone, so a peer that was
        // merely seen leaves no row.
        if (conversation.kept) {
            store_.upsert_conversation(conversation);
        }
    }
    if (state_.selected_conversation_id() == ConversationId::None) {
        // The list cannot be empty here, as the peer's conversation was ensured above; the first
        // in it may be another one.
        select_conversation(state_.conversations.front().id);
    }
}

// A failed write does not undo kept, because the row from an earlier write is still there. A new
// conversation whose first write fails stays unkept.
bool ChatApp::keep_conversation(Conversation& conversation) {
    conversation.kept = store_.upsert_conversation(conversation) || conversation.kept;
    return conversation.kept;
}

// A conversation whose messages cannot be read may have some.
bool ChatApp::may_hold_messages(ConversationId id) const {
    const std::optional<std::vector<Message>> messages = store_.load_messages(id, 1);
    return !messages || !messages->empty();
}

void ChatApp::drop_idle_conversations() {
    const auto is_unheard = [this](const Conversation& conversation) {
        return conversation.draft.text.empty() &&
               conversation.id != state_.selected_conversation_id() &&
               state_.find_peer(conversation.remote_node_id) == nullptr;
    };
    // What was only heard of goes when it is heard no more.
    std::erase_if(state_.conversations, [&](const Conversation& conversation) {
        return !conversation.kept && is_unheard(conversation);
    });
    const auto is_idle = [&](const Conversation& conversation) {
        // The store is asked last, after the tests that need memory alone.
        return conversation.last_message_at_ms == 0 && is_unheard(conversation) &&
               !may_hold_messages(conversation.id);
    };
    // The limit counts all conversations, but only idle ones are deleted for it. The loop has to
    // end when a deletion fails, or it would find the same one again and never finish.
    while (state_.conversations.size() > kMaxIdleConversations) {
        const auto idle = std::ranges::find_if(state_.conversations, is_idle);
        if (idle == state_.conversations.end() || !delete_conversation(idle->id)) {
            return;
        }
    }
}

}  // namespace tindral::plugin::parley
