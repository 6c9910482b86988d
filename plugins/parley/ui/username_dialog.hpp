#pragma once

#include <optional>
#include <string>

#include "parley/ui/dialog_window.hpp"

namespace tindral::plugin::parley {

class UsernameDialog {
public:
    explicit UsernameDialog(const sdk::Host& host) : host_(host), window_(host) {}

    /// An open one stays as it is.
    void open(const std::string& username);
    void close() { window_.close(); }

    /// What the user has saved since the last call, as it was typed.
    std::optional<std::string> take_saved() {
        return std::exchange(pending_username_, std::nullopt);
    }

private:
    void widget_on_username_save();

    sdk::Host host_;
    DialogWindow window_;
    TindralNode username_input_ = 0;
    std::optional<std::string> pending_username_;
};

}  // namespace tindral::plugin::parley
