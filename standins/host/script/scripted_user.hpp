#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/core/host_core.hpp"

namespace tindral::host {

/// Works the widgets as a person would: by their whole visible text, looking in the newest dialog
/// first and then in the panels, the one last used first. Using a panel brings its tab to the
/// front. Each operation returns false when it finds nothing to act on.
class ScriptedUser {
public:
    explicit ScriptedUser(HostCore& core) : core_(core) {}

    /// A button or toggle, or else a text inside a clickable.
    bool click(std::string_view text);
    bool type(std::string_view placeholder, const std::string& text);
    /// A list row or dropdown option.
    bool select(std::string_view label);
    bool activate(std::string_view label);
    bool slide(std::size_t index, float value);
    bool drop(std::string_view panel_title, const std::string& path);
    bool close(std::string_view title);

    /// Whether any visible text contains `text`.
    bool sees(std::string_view text) const;

    /// What all windows show, in the order in which it is searched.
    std::vector<const Node*> shown() const;
    const Window* find_window(std::string_view title) const;

private:
    struct RowAddress {
        TindralNode node;
        int index;
    };

    std::optional<RowAddress> find_row(std::string_view label, bool lists_only) const;
    TindralNode find_target(std::string_view text) const;

    HostCore& core_;
};

}  // namespace tindral::host
