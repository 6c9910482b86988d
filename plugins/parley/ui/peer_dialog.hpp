#pragma once

#include <map>
#include <string>

#include "parley/protocol/chat_model.hpp"
#include "parley/ui/commands.hpp"
#include "parley/ui/dialog_window.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin::parley {

struct PeerDetails {
    NodeId node{};
    std::string name;
    security::TrustState trust_state{};
    bool trusted_once = false;
    std::string verified_fingerprint;        ///< empty until the peer has proven its key
    security::PermissionMask permissions{};  ///< those in force
    std::string own_fingerprint;

    bool operator==(const PeerDetails&) const = default;
};

/// Where the user compares fingerprints and decides on a peer.
class PeerDialog {
public:
    PeerDialog(const sdk::Host& host, ChatCommands& commands)
        : host_(host), ui_(host), window_(host), commands_(commands) {}

    bool is_open() const { return window_.is_open(); }
    void open();
    void close() { window_.close(); }

    /// Writes to the widgets only when something has changed. The buttons act on the peer shown.
    void show(const PeerDetails& peer);

private:
    TindralNode build();
    template <TrustAction Action>
    TindralNode trust_button(const char* label, TindralButtonStyle style);
    template <PermissionAction Action>
    TindralNode permission_toggle(const char* label);
    template <TrustAction Action>
    void on_trust();
    template <PermissionAction Action>
    void on_permission();
    void on_delete();

    sdk::Host host_;
    sdk::Widgets ui_;
    DialogWindow window_;
    ChatCommands& commands_;
    PeerDetails peer_;
    bool stale_ = true;

    TindralNode name_ = 0;
    TindralNode trust_state_ = 0;
    TindralNode fingerprint_ = 0;
    TindralNode own_fingerprint_ = 0;
    TindralNode permissions_note_ = 0;
    std::map<PermissionAction, TindralNode> toggles_;
};

}  // namespace tindral::plugin::parley
