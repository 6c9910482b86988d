#pragma once

#include <string>
#include <vector>

#include "host/desktop/content_pane.hpp"
#include "host/desktop/notice_stack.hpp"
#include "host/desktop/widget_view.hpp"

namespace tindral::host {

/// All that is inside the window: the menu, a dock on each side, the content pane between them,
/// and dialogs on top.
class Workspace {
public:
    Workspace(HostCore& core, GlEffects& effects)
        : core_(core),
          effects_(effects),
          widgets_(core),
          content_(core.log, effects),
          notices_(core.notices) {}

    /// Builds one ImGui frame. True when it shows textures whose content may have changed.
    bool draw();

    /// Hands files to the panel at that point.
    void drop(ImVec2 point, const std::vector<std::string>& paths);

    bool ready_for_keys() const { return widgets_.ready_for_keys(); }
    bool quit_chosen() const { return quit_chosen_; }

private:
    struct ShownPanel {
        int id;
        Rect box;
    };

    float draw_menu();
    void draw_action_menu(const Plugin& plugin);
    void draw_dock(Placement side, ImVec2 whole, Rect& room);
    void draw_tabs(const std::vector<Window*>& panels, const Window& front, Rect bar);
    void draw_content(Rect box);
    void draw_dialog(const Window& dialog, Rect room);
    void focus_on_click(int window);

    HostCore& core_;
    GlEffects& effects_;
    WidgetView widgets_;
    ContentPane content_;
    NoticeStack notices_;
    std::vector<ShownPanel> shown_panels_;
    bool quit_chosen_ = false;
};

}  // namespace tindral::host
