// The user interface as plain data. Nothing here knows how it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/keys.hpp"
#include "host/core/owner.hpp"

namespace tindral::host {

enum class NodeKind {
    // Containers
    Row,
    Column,
    Stack,
    Scroll,
    InsetBox,
    SizedBox,
    Card,
    Clickable,
    Split,
    DockLayout,
    // Leaves
    Label,
    TextBlock,
    Button,
    Toggle,
    Slider,
    Dropdown,
    List,
    TextInput,
    TextArea,
    Separator,
    Spacer,
    Surface,
};

/// A row of a list, or an option of a dropdown.
struct ListRow {
    std::string label;
    std::string detail{};
    std::string badge{};
    std::uint32_t image = 0;
    bool enabled = true;
};

struct Insets {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
};

/// A slider's number, or the width of a split's left side.
struct Range {
    float min = 0;
    float max = 0;
    float value = 0;
    float step = 0;

    /// The nearest number from `min` to `max`, whichever of them is the larger.
    float held(float number) const;
    /// Likewise, and a whole number of steps away from `min`.
    float snapped(float number) const;
};

/// What a field holds unless its plugin says otherwise, and the most that a plugin may ask for.
inline constexpr std::size_t kDefaultFieldLength = std::size_t{64} << 10;
inline constexpr std::size_t kLongestField = std::size_t{1} << 20;

/// A widget. Each kind uses the members that make sense for it.
struct Node {
    NodeKind kind = NodeKind::Column;

    std::string text{};
    /// Counts the changes of `text`, so that what is measured from it can be kept.
    std::uint64_t text_revision = 0;
    std::string placeholder{};
    int style = 0;
    int align = TINDRAL_ALIGN_LEFT;
    bool checked = false;
    Range range{};
    std::vector<ListRow> rows{};
    int selected = -1;
    bool detailed = false;
    bool hidden = false;
    bool scroll_to_end = false;  ///< a request, which whoever draws the node clears
    std::size_t max_length =
        kDefaultFieldLength;  ///< of a field's text, in bytes, as the user edits it

    float spacing = 0;
    Insets insets{};  ///< for a dock layout, the least heights of header and footer
    float width = TINDRAL_SIZE_AUTO;
    float height = TINDRAL_SIZE_AUTO;
    float radius = 0;
    float border = 0;
    int lines = 1;

    /// A split has two and a dock layout three, any of which may be 0.
    std::vector<TindralNode> children{};
    TindralNode id = 0;
    TindralNode parent = 0;
    Owner owner = nullptr;

    std::function<void()> on_click{};
    std::function<void()> on_activate{};
    std::function<void(int checked)> on_toggle{};
    std::function<void(float value)> on_value_change{};
    std::function<void(const char* text)> on_text_change{};
    std::function<void(int index, const char* text)> on_select{};
    std::function<void(const TindralUiRenderContext* context)> on_render{};
    std::function<void()> on_render_release{};

    void set_text(std::string_view new_text) {
        text = new_text;
        ++text_revision;
    }

    bool is_container() const { return kind < NodeKind::Label; }
    bool is_field() const { return kind == NodeKind::TextInput || kind == NodeKind::TextArea; }
    bool has_row(int index) const { return index >= 0 && index < static_cast<int>(rows.size()); }
    bool takes_focus() const;
};

enum class Placement { Left, Right, Top, Bottom, Floating };

/// A docked panel or a floating dialog.
struct Window {
    Placement placement = Placement::Floating;
    std::string title;
    float fraction = 0;  ///< of the host's window; panels only
    int width = 0;       ///< a dialog's as it asked for it, a panel's as it was laid out
    int height = 0;
    bool resizable = false;

    int id = 0;
    Owner owner = nullptr;
    TindralNode root = 0;
    TindralNode focused_node = 0;
    std::uint64_t raised_at = 0;        ///< the larger, the more recently it had the focus
    std::uint64_t redraw_requests = 0;  ///< its surfaces are drawn again when this changes

    std::function<bool(const KeyEvent& event)> on_key{};
    std::function<void(bool focused)> on_focus{};
    std::function<void(const TindralPanelDropEvent* event)> on_drop{};
    std::function<void(const char* name, const char* value)> on_property_change{};

    bool is_panel() const { return placement != Placement::Floating; }
};

}  // namespace tindral::host
