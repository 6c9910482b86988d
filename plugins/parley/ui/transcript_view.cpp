#include "parley/ui/transcript_view.hpp"

#include "parley/ui/panel_texts.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::parley {
namespace {

// A bubble keeps close to its writer's side.
constexpr float kNearInset = 8;
constexpr float kFarInset = 120;

constexpr float kBubblePadding = 10;
constexpr float kPreviewPadding = 8;
constexpr float kCornerRadius = 8;
constexpr float kLineSpacing = 6;

}  // namespace

void TranscriptView::rebuild(TindralNode column, const ChatState& state) {
    host_.ui_clear_children(column);
    attachment_contexts_.clear();

    if (state.selected_conversation() == nullptr) {
        ui_.fill(column, {plain_line("Choose a conversation from the list to start chatting.")});
    } else if (state.transcript().empty()) {
        ui_.fill(column, {plain_line("No messages yet.")});
    }
    for (const ChatMessage& row : state.transcript()) {
        const bool system = row.direction == MessageDirection::System;
        ui_.fill(column, {system ? plain_line(row.text) : bubble(row)});
    }
}

TindralNode TranscriptView::plain_line(const std::string& text) const {
    return ui_.fill(host_.ui_create_group(), {ui_.paragraph(text)});
}

TindralNode TranscriptView::bubble(const ChatMessage& row) {
    const Attachment& attachment = row.attachment;
    const bool has_body = !row.text.empty() && row.text != attachment.name;
    const TindralNode content =
        ui_.column(kLineSpacing, {ui_.note(meta_line(row)), has_body ? ui_.paragraph(row.text) : 0,
                                  attachment.exists() ? attachment_block(attachment) : 0});

    const TindralNode card = host_.ui_create_card(kBubblePadding, kCornerRadius, 0);
    const TindralNode inset = row.direction == MessageDirection::Outgoing
                                  ? host_.ui_create_inset_box(0, kNearInset, 0, kFarInset)
                                  : host_.ui_create_inset_box(0, kFarInset, 0, kNearInset);
    return ui_.fill(inset, {ui_.fill(card, {content})});
}

TindralNode TranscriptView::attachment_block(const Attachment& attachment) {
    if (attachment.is_picture() && attachment.preview.state == PreviewState::Ready) {
        return preview_block(attachment);
    }
    return ui_.paragraph(bulleted({attachment_info(attachment), attachment_status(attachment)}));
}

TindralNode TranscriptView::preview_block(const Attachment& attachment) {
    AttachmentHandle& handle = attachment_contexts_.emplace_back(
        AttachmentHandle{this, attachment.blob, attachment.preview});
    const ImageSize size = preview_surface_size(attachment.preview);
    const TindralNode surface = host_.ui_create_render_surface(size.width, size.height);
    host_.ui_on_render(surface, sdk::method<&AttachmentHandle::widget_render_attachment_preview>,
                       &handle);

    const std::string info = attachment_info(attachment);
    const std::string status = attachment_status(attachment);
    const TindralNode content = ui_.column(
        kLineSpacing,
        {surface, info.empty() ? 0 : ui_.paragraph(info, TINDRAL_TEXT_MUTED, TINDRAL_ALIGN_CENTER),
         status.empty() ? 0 : ui_.note(status)});

    const TindralNode card = host_.ui_create_card(kPreviewPadding, kCornerRadius, 0);
    const TindralNode clickable = host_.ui_create_clickable();
    host_.ui_on_click(clickable, sdk::method<&AttachmentHandle::widget_open_attachment>, &handle);
    return ui_.fill(clickable, {ui_.fill(card, {content})});
}

void TranscriptView::AttachmentHandle::widget_open_attachment() const {
    owner->commands_.open_attachment(blob);
}

void TranscriptView::AttachmentHandle::widget_render_attachment_preview(
    const TindralUiRenderContext* context) const {
    if (context != nullptr) {
        owner->view_.render_preview_surface(preview.blob, preview.path,
                                            {context->surface_width, context->surface_height});
    }
}

}  // namespace tindral::plugin::parley
