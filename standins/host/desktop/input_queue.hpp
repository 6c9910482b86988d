#pragma once

#include <imgui.h>

#include <deque>
#include <variant>

#include "host/core/host_core.hpp"

namespace tindral::host {

/// Holds the window's input until a frame can take it. ImGui looks at keys and buttons once a
/// frame, so it would miss a press and release that came between two frames, and lose their order.
class InputQueue {
public:
    struct Character {
        unsigned int code;
    };
    struct Button {  // the left one; nothing here uses another
        bool down;
    };
    struct Pointer {
        ImVec2 position;
    };
    struct Wheel {
        float steps;
    };
    using Event = std::variant<KeyEvent, Character, Button, Pointer, Wheel>;

    explicit InputQueue(HostCore& core) : core_(core) {}

    void push(const Event& event) { events_.push_back(event); }
    /// The events that a keyboard gives for one stroke.
    void push_stroke(KeyEvent key);
    bool empty() const { return events_.empty(); }

    /// Hands on as many events as one frame can tell apart; none while `hold` is set.
    void deliver(ImGuiIO& io, bool hold);

private:
    // Each returns whether the frame can take more.
    bool take(ImGuiIO& io, const KeyEvent& key);
    bool take(ImGuiIO& io, Character character);
    bool take(ImGuiIO& io, Button button);
    bool take(ImGuiIO& io, Pointer pointer);
    static bool take(ImGuiIO& io, Wheel wheel);
    bool edits_text(const KeyEvent& key) const;

    HostCore& core_;
    std::deque<Event> events_;
    ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
    bool left_button_down_ = false;
    bool last_key_consumed_ = false;
    bool typed_this_frame_ = false;
};

}  // namespace tindral::host
