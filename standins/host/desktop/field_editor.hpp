#pragma once

#include <optional>
#include <string>

#include "host/core/widgets.hpp"
#include "host/desktop/theme.hpp"

namespace tindral::host {

/// Lends ImGui's text editing to the field that has the focus. ImGui keeps a focus and a copy of
/// the text of its own; this makes both follow the widget tree.
class FieldEditor {
public:
    struct Outcome {
        bool clicked = false;
        std::optional<std::string> new_text{};
    };

    void begin_frame();
    Outcome draw(const Node& field, Rect box, bool focused);

    /// Whether keys typed now would be lost, because ImGui takes a frame or two to move its focus.
    bool is_taking_focus() const { return taking_focus_ && frames_taking_focus_ < kMostFrames; }

private:
    static constexpr int kMostFrames = 5;

    static int on_edit(ImGuiInputTextCallbackData* data);

    std::string imgui_text_;  ///< what ImGui holds for the field that it edits
    const Node* field_ = nullptr;
    bool taking_focus_ = false;
    int frames_taking_focus_ = 0;
};

}  // namespace tindral::host
