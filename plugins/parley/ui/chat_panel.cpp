/*
 * Builds the widgets of a docked panel when it opens, then keeps them in step with a ChatState.
 * Buttons, the list, the composer and file drops report to ChatCommands, while refresh_widget_tree
 * carries state the other way. Each refresh compares the state with shown_, the record of what the
 * widgets hold, and writes only the differences. The node ids in nodes_ come from building the
 * tree, so a panel must be open before it is refreshed. Requests to scroll or to focus are flags
 * that a later refresh uses up.
 */
#include "parley/ui/chat_panel.hpp"

#include <algorithm>

#include "parley/ui/composer.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::parley {
namespace {

using sdk::method;

constexpr float kPanelFraction = 0.38F;
constexpr float kHeaderHeight = 44;
constexpr float kFooterHeight = 118;
constexpr float kSidebarMinWidth = 180;
constexpr float kSidebarWidth = 220;
constexpr float kSidebarMaxWidth = 320;
constexpr float kSpacing = 8;
constexpr float kTightSpacing = 4;
constexpr float kRowSpacing = 10;
constexpr int kComposerRows = 5;

constexpr const char* kTrustHint =
    "Both sides must trust each other first: on each, press Peer, compare the fingerprints and "
    "choose Trust.";

}  // namespace

// The host is asked only if it offers the query. Without it, an id that is not negative counts as
// open until close_panel resets it.
bool ChatPanel::is_open() const {
    return panel_id_ >= 0 && (!host_.has(&TindralHostApi::ui_panel_is_open) ||
                              host_.ui_panel_is_open(panel_id_) != 0);
}

// An id left over from a panel that the user closed is overwritten here. Focus is requested even
// when the panel was open already.
bool ChatPanel::open_panel() {
    if (!is_open()) {
        panel_id_ = host_.ui_create_panel("right", "Parley", kPanelFraction);
        // The negative id stays in panel_id_, so is_open() is false and the next call tries again.
        if (panel_id_ < 0) {
            return false;
        }
        build_widget_tree();
        request_scroll_to_end();
    }
    request_composer_focus();
    return true;
}

void ChatPanel::close_panel() {
    if (is_open()) {
        host_.ui_close_panel(panel_id_);
    }
    // Reset even when the user closed the panel first, so that a stale id is not used again.
    panel_id_ = -1;
}

void ChatPanel::build_widget_tree() {
    // New widgets are empty, so the record of the old ones must go. If it stayed, a refresh would
    // find equal values, skip the writes and leave the new labels blank.
    shown_ = {};
    host_.ui_begin_update(panel_id_);
    const TindralNode header = build_header();
    // C++ does not fix the order in which these two builders run. That is harmless, as each sets
    // only its own entries in nodes_.
    const TindralNode body = host_.ui_create_split(
        build_sidebar(), build_conversation(), kSidebarMinWidth, kSidebarWidth, kSidebarMaxWidth);
    host_.ui_set_panel_root(panel_id_, host_.ui_create_dock_layout(header, body, build_footer(),
                                                                   kHeaderHeight, kFooterHeight));
    // The host gets plain pointers to commands_ and view_, so both must outlive the panel's
    // handlers.
    host_.ui_set_panel_drop_handler(panel_id_, method<&ChatCommands::handle_file_drop>, &commands_);
    host_.ui_set_panel_context_handler(panel_id_, method<&ChatView::invalidate_gl>, &view_);
    host_.ui_end_update(panel_id_);
}

TindralNode ChatPanel::build_header() {
    nodes_.header_status_label = ui_.note("");
    return ui_.row(kSpacing,
                   {ui_.title("Parley"), ui_.separator(), nodes_.header_status_label,
                    ui_.button("Edit", TINDRAL_BUTTON_QUIET,
                               method<&ChatCommands::widget_on_username_edit>, &commands_)});
}

TindralNode ChatPanel::build_sidebar() {
    nodes_.sidebar_summary_label = ui_.note("");
    nodes_.conversation_list = host_.ui_create_list();
    host_.ui_set_list_mode(nodes_.conversation_list, TINDRAL_LIST_DETAILED);
    host_.ui_on_select(nodes_.conversation_list, method<&ChatCommands::widget_on_sidebar_select>,
                       &commands_);
    return ui_.column(kSpacing, {ui_.note("Conversations"), nodes_.sidebar_summary_label,
                                 nodes_.conversation_list});
}

TindralNode ChatPanel::build_conversation() {
    // A placeholder until the first refresh writes the real title.
    nodes_.title_label = ui_.title(kNoSelection);
    nodes_.status_label = ui_.note("");
    nodes_.trust_hint = ui_.paragraph(kTrustHint);
    nodes_.transcript_column = host_.ui_create_column(kRowSpacing);
    // Both nodes are kept: the rows go into the column, but scrolling to the end acts on the
    // scroll around it.
    nodes_.transcript_scroll = ui_.fill(host_.ui_create_scroll(), {nodes_.transcript_column});
    nodes_.typing_label = ui_.note("");

    const TindralNode heading =
        ui_.row(kSpacing, {nodes_.title_label, ui_.separator(),
                           ui_.button("Peer", TINDRAL_BUTTON_SECONDARY,
                                      method<&ChatCommands::on_peer_details>, &commands_)});
    return ui_.column(kSpacing, {heading, nodes_.status_label, nodes_.trust_hint,
                                 nodes_.transcript_scroll, nodes_.typing_label});
}

TindralNode ChatPanel::build_footer() {
    nodes_.composer_area = host_.ui_create_text_area("Type a message", kComposerRows);
    // The field and the draft behind it hold the same.
    host_.ui_set_max_length(nodes_.composer_area, static_cast<int>(Composer::kMaxBytes));
    host_.ui_on_text_change(nodes_.composer_area, method<&ChatCommands::widget_on_composer_change>,
                            &commands_);
    const TindralNode field =
        ui_.column(kTightSpacing,
                   {nodes_.composer_area, ui_.note("Enter adds a newline. Use Send to deliver.")});
    const TindralNode buttons = ui_.column(
        kTightSpacing, {ui_.button("Attach", TINDRAL_BUTTON_SECONDARY,
                                   method<&ChatCommands::action_attach_file>, &commands_),
                        ui_.button("Paste", TINDRAL_BUTTON_QUIET,
                                   method<&ChatCommands::on_composer_paste>, &commands_),
                        ui_.button("Send", TINDRAL_BUTTON_PRIMARY,
                                   method<&ChatCommands::on_composer_send>, &commands_)});
    return ui_.row(kSpacing, {field, buttons});
}

// The cheap comparison of the ids comes first, so a changed selection is found without walking the
// two vectors.
bool ChatPanel::Signature::matches(const ChatState& state) const {
    return selected == state.selected_conversation_id() && config == state.runtime_config &&
           conversations == state.conversations && peers == state.peers;
}

void ChatPanel::refresh_widget_tree(const ChatState& state, const std::string& composer_text) {
    // The view model is a deep copy, transcript included, so it is made only when the signature
    // differs. The signature holds copies too, because the state's vectors are edited in place and
    // a reference would always match.
    if (!shown_.signature || !shown_.signature->matches(state)) {
        shown_.signature = {state.runtime_config, state.selected_conversation_id(),
                            state.conversations, state.peers};
        const ChatViewModel model = state.make_view_model();
        sync_widget_header(header_texts(model));
        rebuild_sidebar_list(sidebar_rows(model));
    }
    // The shown revision is empty after a build, and an empty optional equals no number. A new
    // panel therefore draws its transcript even at revision 0.
    if (shown_.transcript_revision != state.transcript_revision()) {
        shown_.transcript_revision = state.transcript_revision();
        rebuild_transcript(state);
    }
    sync_composer(composer_text);
}

void ChatPanel::sync_widget_header(HeaderTexts texts) {
    if (shown_.header == texts) {
        return;
    }
    host_.ui_set_text(nodes_.header_status_label, texts.header_status);
    host_.ui_set_text(nodes_.title_label, texts.title);
    host_.ui_set_text(nodes_.status_label, texts.status);
    host_.ui_set_text(nodes_.sidebar_summary_label, texts.sidebar_summary);
    host_.ui_set_text(nodes_.typing_label, texts.typing);
    ui_.show(nodes_.trust_hint, texts.asks_for_trust);
    // Moved only now, after the last use of `texts`. The next call compares against it.
    shown_.header = std::move(texts);
}

void ChatPanel::rebuild_sidebar_list(std::vector<SidebarRow> rows) {
    if (shown_.sidebar == rows) {
        return;
    }
    // The items point into the strings of `rows`, so `rows` must stay untouched until the host has
    // been given the list. That is why it is moved into shown_ last.
    std::vector<TindralListItem> items;
    items.reserve(rows.size());
    for (const SidebarRow& row : rows) {
        items.push_back({.id = row.id.c_str(),
                         .label = row.title.c_str(),
                         .detail = row.status.c_str(),
                         .badge = row.badge.empty() ? nullptr : row.badge.c_str(),
                         .enabled = 1});
    }
    host_.ui_set_list_items(nodes_.conversation_list, items.data(), static_cast<int>(items.size()));
    // The host takes the selection as an index: if the third row is selected, this passes 2. It
    // follows the items because the index refers to the new list. With no selected row, no
    // selection is set.
    if (const auto row = std::ranges::find_if(rows, &SidebarRow::selected); row != rows.end()) {
        host_.ui_set_list_selection(nodes_.conversation_list, static_cast<int>(row - rows.begin()));
    }
    shown_.sidebar = std::move(rows);
}

void ChatPanel::rebuild_transcript(const ChatState& state) {
    host_.ui_begin_update(panel_id_);
    transcript_.update(nodes_.transcript_column, state);
    host_.ui_end_update(panel_id_);
    // The scroll comes after the update has ended, when the new rows are in the column. The flag
    // is cleared as it is read, so one request scrolls once, and it waits until a rebuild happens.
    if (std::exchange(scroll_to_end_pending_, false)) {
        host_.ui_scroll_to_end(nodes_.transcript_scroll);
    }
}

void ChatPanel::sync_composer(const std::string& text) {
    // What the user typed has already been recorded through note_composer_shows, so it compares
    // equal here and is not written back into the field. Text that changed elsewhere, such as a
    // cleared draft, differs and is written.
    if (shown_.composer_text != text) {
        shown_.composer_text = text;
        host_.ui_set_text(nodes_.composer_area, text);
    }
    // Kept outside the text check, so a focus request works even when the text is unchanged.
    if (std::exchange(focus_composer_pending_, false)) {
        host_.ui_set_focus(panel_id_, nodes_.composer_area);
    }
}

}  // namespace tindral::plugin::parley
