/*
 * Draws one text field through ImGui's input widgets and keeps ImGui's focus and text in step with
 * the widget tree. begin_frame() must run once before the fields are drawn, since it counts the
 * frames for which draw() has been asking for the focus. During the input call on_edit() compares
 * the tree's text with what ImGui held after the last frame and replaces the latter if they
 * differ. Edits go back to the caller in the outcome; the node itself is not changed.
 */
#include "host/desktop/field_editor.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace tindral::host {
namespace {

using namespace theme;

constexpr const char* kId = "##field";

/// ImGui reports the caller's capacity as the size of `Buf`, which is its own copy of the text and
/// may be smaller. With the copy's true size, InsertChars grows the copy instead of writing past
/// it.
void report_true_size(ImGuiInputTextCallbackData& data) {
    if (const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID())) {
        data.BufSize = std::min(data.BufSize, state->TextA.Capacity);
    }
}

bool pointer_is_busy() {
    return ImGui::IsAnyMouseDown() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
}

}  // namespace

void FieldEditor::begin_frame() {
    // Counts consecutive frames of waiting; draw() must set the flag again in each frame, or the
    // count returns to zero.
    frames_taking_focus_ = taking_focus_ ? frames_taking_focus_ + 1 : 0;
    taking_focus_ = false;
}

FieldEditor::Outcome FieldEditor::draw(const Node& field, Rect box, bool focused) {
    const ImGuiID id = ImGui::GetID(kId);
    const bool was_editing = ImGui::GetActiveID() == id;
    if (was_editing && !focused) {
        // The tree has moved the focus elsewhere, so ImGui must let go or it would go on taking
        // the keys.
        ImGui::ClearActiveID();
    }

    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(box.min(), box.max(), kBackdrop, kRounding);
    if (field.text.empty()) {
        const Rect line = Rect(box).cut_top(kControlHeight).inset(kControlPadding, 0);
        Pen::of().in(kDisabled).write_line(list, line, field.placeholder);
    }

    ImGui::SetCursorScreenPos(box.min());
    const bool wants_focus = focused && !was_editing;
    // Asks in frames 0, 5, 10 and so on, which gives each request time to take effect before the
    // next.
    if (wants_focus && frames_taking_focus_ % kMostFrames == 0 && !pointer_is_busy()) {
        ImGui::SetKeyboardFocusHere();
    }

    // Null tells on_edit() that ImGui has only just activated the field, so imgui_text_ does not
    // describe it yet.
    field_ = was_editing ? &field : nullptr;
    std::string text = field.text;
    constexpr ImGuiInputTextFlags kFlags = ImGuiInputTextFlags_CallbackAlways;
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0U);
    if (field.kind == NodeKind::TextArea) {
        ImGui::InputTextMultiline(kId, &text, box.size(), kFlags, on_edit, this);
    } else {
        ImGui::SetNextItemWidth(box.w);
        ImGui::InputText(kId, &text, kFlags, on_edit, this);
    }
    ImGui::PopStyleColor();

    if (ImGui::GetActiveID() != id) {
        taking_focus_ |= wants_focus && !pointer_is_busy();
        return {};
    }
    // Kept for the next frame's comparison. If the caller stores new_text unchanged, both agree
    // and ImGui's buffer is left alone.
    imgui_text_ = text;
    return {.clicked = !was_editing && ImGui::IsAnyMouseDown(),
            .new_text = text != field.text ? std::optional(text) : std::nullopt};
}

int FieldEditor::on_edit(ImGuiInputTextCallbackData* data) {
    const auto& editor = *static_cast<FieldEditor*>(data->UserData);
    const bool just_focused = editor.field_ == nullptr;
    // If "abc" was typed and the tree holds "ab", the texts differ and "ab" replaces the buffer.
    const bool rewritten = !just_focused && editor.field_->text != editor.imgui_text_;
    if (rewritten) {
        report_true_size(*data);
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, editor.field_->text.c_str());
    }
    // The cursor goes to the end after a rewrite or a focus by keyboard or code; after a click it
    // stays where the mouse put it.
    if (rewritten || (just_focused && !ImGui::IsAnyMouseDown())) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    }
    return 0;
}

}  // namespace tindral::host
