/*
 * Builds the peer window and keeps its widgets in step with the details handed to it. open creates
 * the widgets with empty texts, and show must follow to fill them. show stores the peer that the
 * button callbacks later pass to the commands. stale_ forces the next show to write even when the
 * details are equal, which is needed after the widgets are new or a toggle was clicked.
 */
#include "parley/ui/peer_dialog.hpp"

#include "parley/protocol/peer_text.hpp"
#include "parley/ui/view_model.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 380;
constexpr float kSpacing = 8;

std::string trust_text(const PeerDetails& peer) {
    const char* label = trust_label(peer.trust_state);
    // A one-time trust takes precedence over the stored state, and a state without a label reads
    // "Not trusted".
    return peer.trusted_once ? "Trusted once" : label != nullptr ? label : "Not trusted";
}

std::string text_or(const std::string& text, const char* when_missing) {
    return text.empty() ? when_missing : text;
}

}  // namespace

template <TrustAction Action>
void PeerDialog::on_trust() {
    commands_.execute_trust_action(Action, peer_.node);
}

template <PermissionAction Action>
void PeerDialog::on_permission() {
    commands_.execute_permission_action(Action, peer_.node);
    // If the change was refused, the details stay equal, and without this show would skip the
    // write that sets the toggle back.
    stale_ = true;  // the toggle has flipped, even if the change was refused
}

void PeerDialog::on_delete() {
    close();
    commands_.delete_selected_conversation();
}

template <TrustAction Action>
TindralNode PeerDialog::trust_button(const char* label, TindralButtonStyle style) {
    // The callback gets only this object as its context, so the action is a template argument and
    // each button has its own instantiation. The dialog must therefore stay at its address while
    // the widgets can call it.
    return ui_.button(label, style, sdk::method<&PeerDialog::on_trust<Action>>, this);
}

template <PermissionAction Action>
TindralNode PeerDialog::permission_toggle(const char* label) {
    // Remembers the node by its action, so that show can find the toggle. A rebuild overwrites the
    // old node under the same key.
    const TindralNode toggle = toggles_[Action] = host_.ui_create_toggle(label, 0);
    host_.ui_on_toggle(toggle, sdk::method<&PeerDialog::on_permission<Action>>, this);
    return toggle;
}

void PeerDialog::open() {
    window_.open("Peer", kWidth, kHeight, [this] { return build(); });
    // Set even if the window was open already, which costs no more than one extra write.
    stale_ = true;
}

TindralNode PeerDialog::build() {
    using enum TrustAction;
    using enum PermissionAction;
    // These nodes are kept in members because show writes to them; the other labels are fixed.
    name_ = ui_.title("");
    trust_state_ = ui_.label("");
    fingerprint_ = ui_.paragraph("");
    own_fingerprint_ = ui_.paragraph("");
    permissions_note_ = ui_.note("Permissions can be changed once you have chosen Trust.");

    return ui_.column(
        kSpacing,
        {ui_.row(kSpacing, {name_, ui_.separator(), trust_state_}),
         ui_.note("Its fingerprint, to compare with the other device"), fingerprint_,
         ui_.note("This device's fingerprint"), own_fingerprint_,
         ui_.row(kSpacing, {trust_button<Trust>("Trust", TINDRAL_BUTTON_PRIMARY),
                            trust_button<TrustOnce>("Trust once", TINDRAL_BUTTON_SECONDARY),
                            trust_button<Block>("Block", TINDRAL_BUTTON_SECONDARY),
                            trust_button<Revoke>("Revoke", TINDRAL_BUTTON_SECONDARY),
                            trust_button<Forget>("Forget", TINDRAL_BUTTON_SECONDARY)}),
         ui_.separator(), permission_toggle<ToggleChat>("Chat"),
         permission_toggle<ToggleFileTransfer>("File transfer"),
         permission_toggle<ToggleTerminalView>("Terminal view"),
         permission_toggle<ToggleTerminalControl>("Terminal control"), permissions_note_,
         ui_.separator(),
         ui_.row(kSpacing,
                 {trust_button<CopyKey>("Copy key", TINDRAL_BUTTON_QUIET), ui_.separator(),
                  ui_.button("Delete conversation", TINDRAL_BUTTON_QUIET,
                             sdk::method<&PeerDialog::on_delete>, this)})});
}

void PeerDialog::show(const PeerDetails& peer) {
    // The exchange stands first so that the mark is cleared on every call, whatever the comparison
    // would say.
    if (!std::exchange(stale_, false) && peer == peer_) {
        return;
    }
    peer_ = peer;
    window_.update([&] {
        host_.ui_set_text(name_, one_line(peer.name));
        host_.ui_set_text(trust_state_, trust_text(peer));
        host_.ui_set_text(fingerprint_, text_or(peer.verified_fingerprint, "Not verified yet"));
        host_.ui_set_text(own_fingerprint_, text_or(peer.own_fingerprint, "Unavailable"));
        // Sets each toggle from the permissions in force, whatever the user's click has made of
        // it.
        for (const auto& [action, toggle] : toggles_) {
            host_.ui_set_checked(toggle, overlaps(peer.permissions, permission_of(action)) ? 1 : 0);
        }
        // The note goes away only for lasting trust; a peer trusted once still sees it, even if
        // its state is Trusted.
        ui_.show(permissions_note_,
                 peer.trusted_once || peer.trust_state != security::TrustState::Trusted);
    });
}

}  // namespace tindral::plugin::parley
