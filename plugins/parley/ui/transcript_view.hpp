#pragma once

#include <list>

#include "parley/ui/chat_state.hpp"
#include "parley/ui/chat_view.hpp"
#include "parley/ui/commands.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin::parley {

/// Turns the transcript's rows into widgets.
class TranscriptView {
public:
    TranscriptView(const sdk::Host& host, ChatView& view, ChatCommands& commands)
        : host_(host), ui_(host), view_(view), commands_(commands) {}

    /// Replaces the column's children.
    void rebuild(TindralNode column, const ChatState& state);

private:
    /// What a preview's callbacks know. It lives as long as the preview's widgets.
    struct AttachmentHandle {
        TranscriptView* owner;
        BlobId blob;
        Preview preview;

        void widget_open_attachment() const;
        void widget_render_attachment_preview(const TindralUiRenderContext* context) const;
    };

    TindralNode plain_line(const std::string& text) const;
    TindralNode bubble(const ChatMessage& row);
    TindralNode attachment_block(const Attachment& attachment);
    TindralNode preview_block(const Attachment& attachment);

    sdk::Host host_;
    sdk::Widgets ui_;
    ChatView& view_;
    ChatCommands& commands_;
    std::list<AttachmentHandle> attachment_contexts_;
};

}  // namespace tindral::plugin::parley
