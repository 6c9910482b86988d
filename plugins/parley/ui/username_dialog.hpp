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
    std::optional<std::string> take_saved() { return std::exchange(saved_, std::nullopt); }

private:
    void on_save();

    sdk::Host host_;
    DialogWindow window_;
    TindralNode input_ = 0;
    std::optional<std::string> saved_;
};

}  // namespace tindral::plugin::parley
