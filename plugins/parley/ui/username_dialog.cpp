/*
 * Shows a window with one text input and a Save button, and keeps what is typed there for its
 * owner. Save only stores the text in `pending_username_`; the owner collects it through
 * take_saved(), and the window stays open.
 */
#include "parley/ui/username_dialog.hpp"

#include <array>

#include "sdk/callback.hpp"
#include "sdk/widgets.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr float kSpacing = 10;

}  // namespace

void UsernameDialog::open(const std::string& username) {
    window_.open("Edit Username", kWidth, kHeight, [&] {
        const sdk::Widgets ui(host_);
        username_input_ = host_.ui_create_text_input("Enter username...");
        host_.ui_set_text(username_input_, username);
        return ui.column(kSpacing,
                         {ui.note("Visible to other devices on your LAN"), username_input_,
                          ui.button("Save", TINDRAL_BUTTON_PRIMARY,
                                    sdk::method<&UsernameDialog::widget_on_username_save>, this)});
    });
}

void UsernameDialog::widget_on_username_save() {
    // Zero-filled, so that it reads as an empty string if nothing is written to it.
    std::array<char, 256> text{};
    host_.ui_get_text(username_input_, text.data(), static_cast<int>(text.size()));
    pending_username_ = text.data();
}

}  // namespace tindral::plugin::parley
