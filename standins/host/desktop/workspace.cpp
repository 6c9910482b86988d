/*
 * Lays out the whole screen for each frame: the menu bar, the docks along the edges, the content
 * in what they leave, and the dialogs. `draw` hands on one rectangle from which the menu and each
 * dock cut their part, so the order of the steps decides who gets the room. Panels and dialogs are
 * drawn by `widgets_`, which also holds the user's actions until its `end_frame`, so the list of
 * windows stays as it is while it is walked. `drop` uses the boxes noted in the last `draw`.
 */
#include "host/desktop/workspace.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tindral::host {
namespace {

using namespace theme;

constexpr float kTabHeight = 30;
constexpr float kSmallestDock = 180;
constexpr float kSmallestContent = 160;
constexpr float kNarrowestDialog = 200;

constexpr ImGuiWindowFlags kNoScrolling =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

/// Begins an ImGui window that is no more than a fixed part of ours.
void begin_area(const std::string& id, Rect box) {
    ImGui::SetNextWindowPos(box.min());
    ImGui::SetNextWindowSize(box.size());
    // Both values are meant for this window only and are taken back as soon as it has begun. The
    // caller has to end the window.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(id.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | kNoScrolling);
    ImGui::PopStyleVar(2);
}

/// Takes a dock out of `room`, with a seam between the two.
Rect cut_dock(Rect& room, Placement side, float fraction, ImVec2 whole) {
    const bool upright = side == Placement::Left || side == Placement::Right;
    // The share is of the whole display, so the docks cut earlier matter only when room runs
    // short. A dock at the top or bottom gets its tabs on top of its share.
    const float wanted = upright ? whole.x * fraction : whole.y * fraction + kTabHeight;
    const float most = (upright ? room.w : room.h) - kSmallestContent;
    // The least dock size wins over the room for the content. A wish of 320 stays 320 in a room of
    // 1280, becomes 240 in one of 400, and 180 in one of 300.
    const float size = std::floor(std::max(kSmallestDock, std::min(wanted, most)));

    constexpr Rect (Rect::*kCuts[])(float) = {&Rect::cut_left, &Rect::cut_right, &Rect::cut_top,
                                              &Rect::cut_bottom};
    // The side's number picks the cut, so the table has to be in the order of `Placement`.
    const auto cut = kCuts[static_cast<int>(side)];
    const Rect dock = (room.*cut)(size);
    (room.*cut)(1);
    return dock;
}

}  // namespace

bool Workspace::draw() {
    widgets_.begin_frame();
    const ImVec2 whole = ImGui::GetIO().DisplaySize;
    Rect room{0, 0, whole.x, whole.y};
    room.cut_top(draw_menu());
    // Kept before the docks cut `room`, because dialogs are centred in everything under the menu.
    const Rect below_menu = room;

    // The upright docks come first and get the whole height.
    shown_panels_.clear();
    for (const Placement side :
         {Placement::Right, Placement::Left, Placement::Bottom, Placement::Top}) {
        draw_dock(side, whole, room);
    }
    draw_content(room);
    for (const auto& [id, window] : core_.widgets.windows()) {
        if (!window.is_panel()) {
            draw_dialog(window, below_menu);
        }
    }
    // The effects are asked about before the reactions can change them. `end_frame` has to run in
    // every frame, so it must stay on the left of the `||`.
    const bool effects_shown = effects_.any_attached();
    return widgets_.end_frame() || effects_shown;
}

// Only panels in front can be hit, with their tabs as part of the box. The drop is passed on at
// once and not through `later`, so this must not be called while `draw` is walking the windows.
void Workspace::drop(ImVec2 point, const std::vector<std::string>& paths) {
    const auto panel = std::ranges::find_if(
        shown_panels_, [&](const ShownPanel& shown) { return shown.box.contains(point); });
    if (panel == shown_panels_.end() || !core_.input.drop(panel->id, paths)) {
        core_.report(Level::Info, "Nothing here takes files");
    }
}

float Workspace::draw_menu() {
    if (!ImGui::BeginMainMenuBar()) {
        return 0;
    }
    if (ImGui::BeginMenu("Tindral")) {
        quit_chosen_ |= ImGui::MenuItem("Quit");
        ImGui::EndMenu();
    }
    for (const Plugin& plugin : core_.plugins()) {
        draw_action_menu(plugin);
    }
    // What is left between the last menu and the right edge: in a bar 1280 wide with menus up to
    // 200, it runs from 208 to 1272.
    Rect rest{0, 0, ImGui::GetWindowWidth() - kGap, ImGui::GetWindowHeight()};
    rest.cut_left(ImGui::GetCursorScreenPos().x + kGap);
    Pen::of(TINDRAL_TEXT_MUTED)
        .write_line(*ImGui::GetWindowDrawList(), rest, core_.mixer.now_playing(),
                    TINDRAL_ALIGN_RIGHT);
    ImGui::EndMainMenuBar();
    return rest.h;
}

void Workspace::draw_action_menu(const Plugin& plugin) {
    const std::vector<Action>& actions = core_.actions.all();
    std::string title = plugin.id;
    title.front() = static_cast<char>(std::toupper(title.front()));
    // A plugin without actions gets a greyed-out menu that does not open.
    if (!ImGui::BeginMenu(title.c_str(),
                          std::ranges::count(actions, &plugin, &Action::owner) > 0)) {
        return;
    }
    for (const Action& action : actions) {
        // ImGui only shows the shortcut and does not act on it.
        if (action.owner == &plugin &&
            ImGui::MenuItem(action.label.c_str(), action.shortcut.c_str())) {
            widgets_.later([this, id = action.id] { core_.actions.invoke(id); });
        }
    }
    ImGui::EndMenu();
}

void Workspace::draw_dock(Placement side, ImVec2 whole, Rect& room) {
    std::vector<Window*> panels;
    for (const auto& [id, window] : core_.widgets.windows()) {
        if (window.placement == side) {
            panels.push_back(core_.widgets.find_window(id));
        }
    }
    if (panels.empty()) {
        return;
    }
    // The panel raised last is in front; among equals it is the first one found.
    const Window& front = **std::ranges::max_element(panels, {}, &Window::raised_at);
    for (Window* panel : panels) {
        // A panel behind another is told the size that it would have in front.
        Rect trial = room;
        const Rect box = cut_dock(trial, side, panel->fraction, whole);
        // A window smaller than the docks leaves them no room, never less.
        panel->width = std::max(0, static_cast<int>(box.w));
        panel->height = std::max(0, static_cast<int>(box.h - kTabHeight));
    }

    // The front panel's share sets the size, so changing tabs may change the dock's size too.
    Rect box = cut_dock(room, side, front.fraction, whole);
    shown_panels_.push_back({front.id, box});
    // The name depends on the side alone, so ImGui sees the same window whichever panel is in
    // front.
    begin_area("dock" + std::to_string(static_cast<int>(side)), box);
    focus_on_click(front.id);
    draw_tabs(panels, front, box.cut_top(kTabHeight));
    widgets_.draw(front, box);
    ImGui::End();
}

void Workspace::draw_tabs(const std::vector<Window*>& panels, const Window& front, Rect bar) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(bar.min(), bar.max(), kBar);
    // Rounded down, so that the tabs together never outgrow the bar. A title 61 wide wants 61 + 16
    // + 26 = 103, but four tabs in a bar of 320 get at most 80 each.
    const float widest = std::floor(bar.w / static_cast<float>(panels.size()));
    for (const Window* panel : panels) {
        const Pen pen = Pen::of(panel == &front ? TINDRAL_TEXT_NORMAL : TINDRAL_TEXT_MUTED);
        Rect tab =
            bar.cut_left(std::min(widest, pen.width(panel->title) + 2 * kGap + kControlHeight));
        if (panel == &front) {
            list.AddRectFilled(tab.min(), tab.max(), kPanel);
            const bool focused = core_.widgets.focused_window() == panel->id;
            list.AddRectFilled(tab.min(), {tab.right(), tab.y + 2}, focused ? kFocus : kLine);
        }

        ImGui::PushID(panel->id);
        // Cut off before the tab's own area is made, so that a click on the cross does not also
        // choose the tab.
        const Rect cross = tab.cut_right(kControlHeight);
        if (hit_area("close", cross)) {
            widgets_.later([this, id = panel->id] { core_.input.close(id); });
        }
        pen.in(ImGui::IsItemHovered() ? kFocus : kMuted)
            .write_line(list, cross, "×", TINDRAL_ALIGN_CENTER);
        if (hit_area("tab", tab)) {
            widgets_.later([this, id = panel->id] { core_.widgets.focus_window(id); });
        }
        ImGui::PopID();
        tab.cut_left(kGap + 2);
        pen.write_line(list, tab, panel->title);
    }
}

void Workspace::draw_content(Rect box) {
    // Docks keep their least size, so a small window may have nothing left here.
    if (box.w < 1 || box.h < 1) {
        return;
    }
    ImGui::SetNextWindowBgAlpha(0);
    begin_area("content", box);
    focus_on_click(0);
    content_.draw(box, static_cast<float>(ImGui::GetTime()));
    // Here they never cover a control.
    notices_.draw(*ImGui::GetWindowDrawList(), box, ImGui::GetIO().DeltaTime);
    ImGui::End();
}

void Workspace::draw_dialog(const Window& dialog, Rect room) {
    const float width = std::max(static_cast<float>(dialog.width), kNarrowestDialog);
    const float title_height = ImGui::GetFrameHeight();
    // The content is measured at the final width and the title bar is added: 140 of content and a
    // bar of 26 need 166, even when `dialog.height` is 100.
    const float height =
        std::max(static_cast<float>(dialog.height), widgets_.height(dialog, width) + title_height);
    // Without the cap, tall content would force the dialog to be higher than the room under the
    // menu.
    const ImVec2 least(width, std::min(height, room.h));
    ImGui::SetNextWindowPos({room.x + room.w / 2, room.y + room.h / 2}, ImGuiCond_Appearing,
                            {0.5F, 0.5F});
    // A resizable dialog keeps the size that the user gave it; a fixed one follows its content in
    // every frame.
    ImGui::SetNextWindowSize(least, dialog.resizable ? ImGuiCond_Appearing : ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(least, {FLT_MAX, FLT_MAX});

    bool open = true;
    // ImGui takes a window's identity from the part after `###`, so a changed title does not make
    // a new window.
    const std::string name = dialog.title + "###dialog" + std::to_string(dialog.id);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, kRounding);
    ImGui::Begin(name.c_str(), &open,
                 kNoScrolling | ImGuiWindowFlags_NoCollapse |
                     (dialog.resizable ? 0 : ImGuiWindowFlags_NoResize));
    ImGui::PopStyleVar();
    focus_on_click(dialog.id);
    // Read back from ImGui, as the user may have moved or resized the dialog.
    Rect box{ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowWidth(),
             ImGui::GetWindowHeight()};
    box.cut_top(title_height);
    widgets_.draw(dialog, box);
    ImGui::End();
    // The title bar's cross clears `open`; the closing itself waits until the windows are no
    // longer being walked.
    if (!open) {
        widgets_.later([this, id = dialog.id] { core_.input.close(id); });
    }
}

// Has to be called between `Begin` and `End`, as it asks about the current window. The callers do
// so before they draw the content, so a widget's reaction to the same click is queued later and
// has the last word on the focus.
void Workspace::focus_on_click(int window) {
    // A click counts inside a scroll area's child window too, and also while another item is
    // active, such as a field being edited.
    constexpr ImGuiHoveredFlags kAnywhereInside =
        ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered(kAnywhereInside)) {
        widgets_.later([this, window] { core_.widgets.focus_window(window); });
    }
}

}  // namespace tindral::host
