// What the user can ask for in the panel and its dialogs. The application carries it out.
#pragma once

#include <cstdint>

#include "parley/protocol/ids.hpp"
#include "parley/security/trust.hpp"
#include "sdk/plugin.h"

namespace tindral::plugin::parley {

// The values have a gap, as none is 6, so they cannot serve as indexes into a table.
enum class TrustAction : std::int32_t {
    Trust = 1,
    TrustOnce = 2,
    Block = 3,
    Revoke = 4,
    CopyKey = 5,
    Forget = 7,
};

// The values must run on from 1, because permission_of computes the bit from them.
enum class PermissionAction : std::int32_t {
    ToggleChat = 1,
    ToggleFileTransfer = 2,
    ToggleTerminalView = 3,
    ToggleTerminalControl = 4,
};

/// The permission bit that an action flips.
constexpr security::PermissionMask permission_of(PermissionAction action) {
    // ToggleChat (1) gives 1U << 0 = 1, and ToggleTerminalControl (4) gives 1U << 3 = 8.
    return security::PermissionMask{1U << (static_cast<int>(action) - 1)};
}

class ChatCommands {
public:
    virtual void widget_on_sidebar_select(int row) = 0;
    virtual void widget_on_composer_change(const char* text) = 0;
    virtual void on_composer_paste() = 0;
    virtual void on_composer_send() = 0;
    virtual void action_attach_file() = 0;
    virtual void handle_file_drop(int panel, const TindralPanelDropEvent* event) = 0;
    virtual void open_attachment(BlobId blob) = 0;
    virtual void widget_on_username_edit() = 0;
    virtual void on_peer_details() = 0;
    // Takes the peer explicitly, whereas delete_selected_conversation goes by the selection.
    virtual void execute_trust_action(TrustAction action, NodeId node) = 0;
    virtual void execute_permission_action(PermissionAction action, NodeId node) = 0;
    virtual void delete_selected_conversation() = 0;

protected:
    // Protected and not virtual: nobody can delete an implementation through this interface, so
    // its owner must do so by its own type.
    ~ChatCommands() = default;
};

}  // namespace tindral::plugin::parley
