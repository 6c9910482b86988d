#pragma once

#include <deque>
#include <list>
#include <optional>

#include "parley/ui/chat_state.hpp"
#include "parley/ui/chat_view.hpp"
#include "parley/ui/commands.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin::parley {

/// Turns the transcript's rows into widgets. Each row has a slot of its own, so that a row that
/// comes, changes or goes costs about what that row costs, whatever the others hold: the widgets
/// of the others, and the shaping of their texts, stay as they are.
class TranscriptView {
public:
    /// Rows that went from the front leave hidden slots behind; past this many, the column is
    /// built anew.
    static constexpr std::size_t kMaxHiddenSlots = 256;

    TranscriptView(const sdk::Host& host, ChatView& view, ChatCommands& commands)
        : host_(host), ui_(host), view_(view), commands_(commands) {}

    /// Brings the column's children in line with the transcript.
    void update(TindralNode column, const ChatState& state);

    /// How many rows the last update built: for the tests of its cost.
    std::size_t rows_built() const { return rows_built_; }

private:
    /// What a preview's callbacks know. It lives as long as the preview's widgets.
    struct AttachmentHandle {
        TranscriptView* owner;
        BlobId blob;
        Preview preview;

        void widget_open_attachment() const;
        void widget_render_attachment_preview(const TindralUiRenderContext* context) const;
    };

    /// One row's widgets, and what they show.
    struct Slot {
        TindralNode node = 0;
        ChatMessage row;
        std::list<AttachmentHandle> handles;
    };

    void rebuild(TindralNode column, const ChatState& state);
    /// False when the rows are no longer those of the slots, with some gone from the front and
    /// some come at the end.
    bool follow(TindralNode column, const std::vector<ChatMessage>& rows);
    void fill_slot(Slot& slot, const ChatMessage& row);

    TindralNode plain_line(const std::string& text) const;
    TindralNode bubble(const ChatMessage& row, std::list<AttachmentHandle>& handles);
    TindralNode attachment_block(const Attachment& attachment,
                                 std::list<AttachmentHandle>& handles);
    TindralNode preview_block(const Attachment& attachment, std::list<AttachmentHandle>& handles);

    sdk::Host host_;
    sdk::Widgets ui_;
    ChatView& view_;
    ChatCommands& commands_;
    /// The rows' slots, in the column's order after the hidden ones; empty while the column shows
    /// a placeholder.
    std::deque<Slot> slots_;
    std::size_t hidden_slots_ = 0;
    std::optional<ConversationId> shown_conversation_;
    std::size_t rows_built_ = 0;
};

}  // namespace tindral::plugin::parley
