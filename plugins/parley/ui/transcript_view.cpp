/*
 * Shows the selected conversation as a column of message rows and changes as few widgets as it
 * can. update first tries follow, which drops rows from the front, refills changed ones and
 * appends new ones; if that cannot work, rebuild starts the column afresh. Both make rows through
 * fill_slot, which builds a bubble or a plain line. The widgets of a preview call back through
 * handles that the slot owns, so a row's widgets must be cleared before its handles.
 */
#include "parley/ui/transcript_view.hpp"

#include <algorithm>

#include "parley/ui/panel_texts.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::parley {
namespace {

// A bubble keeps close to its writer's side.
constexpr float kNearInset = 8;
// With kNearInset, the two sides swap places between outgoing and other bubbles.
constexpr float kFarInset = 120;

constexpr float kBubblePadding = 10;
constexpr float kPreviewPadding = 8;
constexpr float kCornerRadius = 8;
constexpr float kLineSpacing = 6;

}  // namespace

void TranscriptView::update(TindralNode column, const ChatState& state) {
    // Starts again on each update, so afterwards it tells how many rows this update had to fill.
    rows_built_ = 0;
    const bool same_conversation = shown_conversation_ == state.selected_conversation_id();
    // The placeholder lines have no slot, so empty slots_ can mean that one is in the column, and
    // only a rebuild removes it. The checks for emptiness also guard follow, which reads
    // rows.front().
    if (!same_conversation || slots_.empty() || state.transcript().empty() ||
        !follow(column, state.transcript())) {
        rebuild(column, state);
    }
}

void TranscriptView::rebuild(TindralNode column, const ChatState& state) {
    // Before slots_.clear(), because the widgets' callbacks point at handles inside the slots.
    host_.ui_clear_children(column);
    slots_.clear();
    // Clearing the column has removed the hidden groups too, so their count starts over.
    hidden_slots_ = 0;
    shown_conversation_ = state.selected_conversation_id();

    if (state.selected_conversation() == nullptr) {
        ui_.fill(column, {plain_line("Choose a conversation from the list to start chatting.")});
    } else if (state.transcript().empty()) {
        ui_.fill(column, {plain_line("No messages yet.")});
    }
    for (const ChatMessage& row : state.transcript()) {
        Slot& slot = slots_.emplace_back(Slot{.node = host_.ui_create_group()});
        fill_slot(slot, row);
        host_.ui_append_child(column, slot.node);
    }
}

// A row keeps its id and its text; what changes is how far it has got.
bool TranscriptView::follow(TindralNode column, const std::vector<ChatMessage>& rows) {
    // Finds the slot of the oldest row that remains; the slots before it have left the transcript.
    // With slots 1 2 3 4 and rows 3 4 5, gone is 2 and kept is 2, and row 5 is appended.
    const auto first =
        std::ranges::find(slots_, rows.front().id, [](const Slot& slot) { return slot.row.id; });
    const auto gone = static_cast<std::size_t>(first - slots_.begin());
    // Hidden groups stay in the column, so past this limit a rebuild clears them out.
    if (first == slots_.end() || hidden_slots_ + gone > kMaxHiddenSlots) {
        return false;
    }
    const std::size_t kept = slots_.size() - gone;
    if (rows.size() < kept) {
        return false;
    }
    // The remaining slots must match the first rows one for one, so a row inserted or removed in
    // the middle leads to a rebuild. Comparing text lengths is a cheap check that the text is the
    // same. Nothing has been changed up to here, so returning false is harmless.
    for (std::size_t index = 0; index < kept; ++index) {
        const ChatMessage& shown = slots_[gone + index].row;
        if (shown.id != rows[index].id || shown.text.size() != rows[index].text.size()) {
            return false;
        }
    }
    for (std::size_t index = 0; index < gone; ++index) {
        ui_.show(slots_.front().node, false);
        host_.ui_clear_children(slots_.front().node);
        slots_.pop_front();
    }
    // From here on the slots are renumbered: slot index and row index are equal.
    hidden_slots_ += gone;
    for (std::size_t index = 0; index < kept; ++index) {
        // Compares the whole row, so progress or a finished preview refills it. The group node is
        // reused, which keeps the row's place in the column.
        if (slots_[index].row != rows[index]) {
            host_.ui_clear_children(slots_[index].node);
            fill_slot(slots_[index], rows[index]);
        }
    }
    for (std::size_t index = kept; index < rows.size(); ++index) {
        Slot& slot = slots_.emplace_back(Slot{.node = host_.ui_create_group()});
        fill_slot(slot, rows[index]);
        host_.ui_append_child(column, slot.node);
    }
    return true;
}

void TranscriptView::fill_slot(Slot& slot, const ChatMessage& row) {
    ++rows_built_;
    // The caller has already cleared the old widgets, or the group is new, so nothing refers to
    // these handles any more.
    slot.handles.clear();
    slot.row = row;
    const bool system = row.direction == MessageDirection::System;
    ui_.fill(slot.node, {system ? plain_line(row.text) : bubble(row, slot.handles)});
}

TindralNode TranscriptView::plain_line(const std::string& text) const {
    return ui_.fill(host_.ui_create_group(), {ui_.paragraph(text)});
}

TindralNode TranscriptView::bubble(const ChatMessage& row, std::list<AttachmentHandle>& handles) {
    const Attachment& attachment = row.attachment;
    // A text that only repeats the attachment's name is left out, since the attachment block shows
    // the name.
    const bool has_body = !row.text.empty() && row.text != attachment.name;
    const TindralNode content =
        ui_.column(kLineSpacing, {ui_.note(meta_line(row)), has_body ? ui_.paragraph(row.text) : 0,
                                  attachment.exists() ? attachment_block(attachment, handles) : 0});

    const TindralNode card = host_.ui_create_card(kBubblePadding, kCornerRadius, 0);
    // An outgoing bubble has 8 as its second inset and 120 as its fourth; the others have them the
    // other way round.
    const TindralNode inset = row.direction == MessageDirection::Outgoing
                                  ? host_.ui_create_inset_box(0, kNearInset, 0, kFarInset)
                                  : host_.ui_create_inset_box(0, kFarInset, 0, kNearInset);
    return ui_.fill(inset, {ui_.fill(card, {content})});
}

TindralNode TranscriptView::attachment_block(const Attachment& attachment,
                                             std::list<AttachmentHandle>& handles) {
    // Until the preview is ready, a picture shows as a line of text like other files. The change
    // of state makes the row differ, and follow then refills it.
    if (attachment.is_picture() && attachment.preview.state == PreviewState::Ready) {
        return preview_block(attachment, handles);
    }
    return ui_.paragraph(bulleted({attachment_info(attachment), attachment_status(attachment)}));
}

TindralNode TranscriptView::preview_block(const Attachment& attachment,
                                          std::list<AttachmentHandle>& handles) {
    // The callbacks below keep this address. A std::list does not move its elements when more are
    // added, so it stays valid until the slot's handles are cleared.
    AttachmentHandle& handle =
        handles.emplace_back(AttachmentHandle{this, attachment.blob, attachment.preview});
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
        // Uses the size of the surface at the time of drawing, not the size it was created with.
        // The picture's file is read here, on the first draw, and not when the row is built.
        owner->view_.render_preview_surface(preview.blob, preview.path,
                                            {context->surface_width, context->surface_height});
    }
}

}  // namespace tindral::plugin::parley
