#pragma once

#include <optional>
#include <string>
#include <vector>

#include "parley/ui/panel_texts.hpp"
#include "parley/ui/transcript_view.hpp"

namespace tindral::plugin::parley {

/// The docked panel: header, conversations, transcript and composer. It shows a ChatState, and
/// writes to a widget only when its content has changed.
class ChatPanel {
public:
    ChatPanel(const sdk::Host& host, ChatView& view, ChatCommands& commands)
        : host_(host),
          ui_(host),
          view_(view),
          commands_(commands),
          transcript_(host, view, commands) {}

    /// False also once the user has closed it.
    bool is_open() const;
    /// False when the host makes no panel. An open one stays as it is.
    bool open_panel();
    void close_panel();

    void refresh_widget_tree(const ChatState& state, const std::string& composer_text);

    /// The user has typed this, so the composer's field need not be told.
    void note_composer_shows(const std::string& text) { shown_.composer_text = text; }

    // Both take effect with a later refresh.
    void request_composer_focus() { focus_composer_pending_ = true; }
    void request_scroll_to_end() { scroll_to_end_pending_ = true; }

private:
    struct Nodes {
        TindralNode header_status_label = 0;
        TindralNode sidebar_summary_label = 0;
        TindralNode conversation_list = 0;
        TindralNode title_label = 0;
        TindralNode status_label = 0;
        TindralNode trust_hint = 0;
        TindralNode transcript_scroll = 0;
        TindralNode transcript_column = 0;
        TindralNode typing_label = 0;
        TindralNode composer_area = 0;
    };

    /// All that the header and the sidebar are made from.
    struct Signature {
        ChatRuntimeConfig config;
        ConversationId selected{};
        std::vector<Conversation> conversations;
        std::vector<PeerSummary> peers;

        bool matches(const ChatState& state) const;
    };

    /// What the widgets hold; nothing before their first refresh.
    struct Shown {
        std::optional<Signature> signature;
        std::optional<HeaderTexts> header;
        std::optional<std::vector<SidebarRow>> sidebar;
        std::optional<std::uint64_t> transcript_revision;
        std::string composer_text;
    };

    void build_widget_tree();
    TindralNode build_header();
    TindralNode build_sidebar();
    TindralNode build_conversation();
    TindralNode build_footer();

    void sync_widget_header(HeaderTexts texts);
    void rebuild_sidebar_list(std::vector<SidebarRow> rows);
    void rebuild_transcript(const ChatState& state);
    void sync_composer(const std::string& text);

    sdk::Host host_;
    sdk::Widgets ui_;
    ChatView& view_;
    ChatCommands& commands_;
    TranscriptView transcript_;
    int panel_id_ = -1;
    Nodes nodes_;
    Shown shown_;
    bool focus_composer_pending_ = false;
    bool scroll_to_end_pending_ = false;
};

}  // namespace tindral::plugin::parley
