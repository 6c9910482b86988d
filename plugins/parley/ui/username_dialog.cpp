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
        input_ = host_.ui_create_text_input("Enter username...");
        host_.ui_set_text(input_, username);
        return ui.column(kSpacing, {ui.note("Visible to other devices on your LAN"), input_,
                                    ui.button("Save", TINDRAL_BUTTON_PRIMARY,
                                              sdk::method<&UsernameDialog::on_save>, this)});
    });
}

void UsernameDialog::on_save() {
    std::array<char, 256> text{};
    host_.ui_get_text(input_, text.data(), static_cast<int>(text.size()));
    saved_ = text.data();
}

}  // namespace tindral::plugin::parley
