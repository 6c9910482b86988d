#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/child_process.hpp"
#include "parley/net/chat_transport.hpp"
#include "parley/net/outbox.hpp"
#include "parley/storage/chat_store.hpp"
#include "parley/storage/preview_generator.hpp"
#include "parley/trust_keeper.hpp"
#include "parley/ui/chat_panel.hpp"
#include "parley/ui/composer.hpp"
#include "parley/ui/peer_dialog.hpp"
#include "parley/ui/username_dialog.hpp"

namespace tindral::plugin::parley {

inline constexpr const char* kPluginId = "parley";

/// The chat plugin from start to shut-down. It owns the state, the stores, the transport and the
/// panel, and carries what happens in one to the others, all on the host's thread.
class ChatApp final : private ChatCommands {
public:
    /// Beyond this many, conversations in which nothing was ever written go when their peer does.
    /// Each beacon makes one, and anybody can send beacons.
    static constexpr std::size_t kMaxIdleConversations = 256;
    /// How long a notice about the history or the identity stays.
    static constexpr int kWarningSeconds = 8;
    /// After this many failed transfers, the records of those that no message names go: a peer
    /// may offer and cancel for as long as its session lasts.
    static constexpr int kFailuresBetweenSweeps = 256;
    /// A post that has waited this long for its peer says so in its row.
    static constexpr std::int64_t kWaitedLongMs = 60'000;
    /// Of the posts that earlier runs sent and nobody acknowledged, the latest this many go again.
    static constexpr int kMaxResentAtStart = 4096;
    /// How long a write on the frame thread waits for another process's lock.
    static constexpr int kFrameLockWaitMs = 5;

    ChatApp(TindralHost* host, std::unique_ptr<IChatTransport> transport);
    ChatApp(const ChatApp&) = delete;
    ChatApp& operator=(const ChatApp&) = delete;

    /// A step that fails is logged, and the chat goes on without what it would have given.
    void init();
    void shutdown();
    void on_frame(Seconds dt);

    void open_panel();
    /// Valid until the next call.
    const char* save_pane_state(int pane);
    void restore_pane_state(const char* json);

private:
    /// The typing notice that is outstanding.
    struct Typing {
        Seconds last_keystroke_at{};
        Seconds last_typing_start_at{};
    };

    // chat_app.cpp: life cycle
    void load_config();
    void persist_config() const;
    void init_identity();
    void register_actions();
    void open_stores();
    bool open_history(const std::filesystem::path& path);
    void load_history();
    /// Warns once when storing starts to fail, and not again until it has worked.
    void note_stored(bool stored);
    void start_transport();
    void resend_undelivered();
    void on_theme_changed() {}
    void action_toggle_panel();
    void widget_on_username_edit() override;
    void apply_saved_username();
    void refresh_widget_tree();
    void notify(const std::string& message, const char* level, int seconds) const;
    /// Tells the user when a post of the text would not fit in one frame.
    bool fits_in_a_post(const std::string& text) const;

    // chat_app_composer.cpp: writing and sending
    void widget_on_composer_change(const char* text) override;
    void on_composer_paste() override;
    void on_composer_send() override;
    void on_send_clipboard();
    void action_attach_file() override;
    void handle_file_drop(int panel, const TindralPanelDropEvent* event) override;
    void open_attachment(BlobId blob) override;
    void send_attachment_message(const std::string& path);
    std::optional<BlobInfo> import_attachment(const std::string& path);
    MessageId post(ContentPart part, const std::string& preview);
    void save_current_draft();
    /// Tells the user, once, that the composer left the end of a text out.
    void note_draft_bound(bool whole);
    void note_keystroke();
    void keep_typing_alive();
    void send_typing_start();
    void send_typing_stop();

    // chat_app_commands.cpp: conversations and peers
    void widget_on_sidebar_select(int row) override;
    void select_conversation(ConversationId id);
    void show_conversation(ConversationId id);
    ChatMessage stored_row(const Message& message) const;
    void show_preview(BlobId blob);
    void set_unread(Conversation& conversation, std::uint32_t count);
    void note_last_message(Conversation& conversation, std::uint64_t time_ms, std::string preview);
    void on_clear_history();
    void delete_selected_conversation() override;
    /// False, with nothing changed, when the history cannot take the deletion.
    bool delete_conversation(ConversationId id);
    void on_add_demo_peer();
    void on_peer_details() override;
    void refresh_peer_dialog();
    PeerSummary peer_for(NodeId node) const;
    void execute_trust_action(TrustAction action, NodeId node) override;
    void execute_permission_action(PermissionAction action, NodeId node) override;

    // chat_app_transport.cpp: what the network reports
    void on_message(Message message);
    /// True once all are dealt with: the notices logged, the others kept and shown.
    bool on_posts(std::vector<Message> posts);
    /// Within the transaction of its tick.
    bool store_post(const Message& message);
    /// Once it is kept.
    void show_post(const Message& message);
    void on_event(const TypingStartEvent& event);
    void on_event(const TypingStopEvent& event);
    void on_event(const PresenceUpdateEvent& /*event*/) {}
    void on_event(const TransferProgressEvent& event);
    void on_event(const TransferCompleteEvent& event);
    void on_event(const TransferFailedEvent& event);
    void deliver_download(const BlobInfo& blob) const;
    void on_peers(std::vector<PeerSummary> peers);
    void list_conversation_with(const PeerSummary& peer);
    void drop_idle_conversations();
    /// Stores the conversation, which from now on lasts; false when that failed.
    bool keep_conversation(Conversation& conversation);
    bool may_hold_messages(ConversationId id) const;

    sdk::Host host_;
    ChatState state_;
    ChatIdentity identity_;
    ChatStore store_;
    BlobStore blob_store_;
    PreviewGenerator previews_{blob_store_};
    TrustKeeper trust_{host_};
    std::unique_ptr<IChatTransport> transport_;
    DesktopOpener opener_;

    ChatView view_;
    ChatPanel panel_{host_, view_, *this};
    UsernameDialog username_dialog_{host_};
    PeerDialog peer_dialog_{host_, *this};
    Composer composer_;
    std::string pane_state_json_ = "{}";

    Seconds now_{};
    Seconds next_waiting_check_{};
    std::optional<Typing> typing_;
    bool store_failing_ = false;
    bool draft_cut_ = false;
    int failures_since_sweep_ = 0;
    /// The attachments of a history that lives in memory; they go with it.
    std::filesystem::path unsaved_blobs_;
};

}  // namespace tindral::plugin::parley
