#pragma once

#include <utility>

#include "sdk/host.hpp"

namespace tindral::plugin::parley {

/// A dialog's window, which the user may close at any time.
class DialogWindow {
public:
    explicit DialogWindow(const sdk::Host& host) : host_(host) {}

    bool is_open() const { return id_ >= 0 && host_.ui_dialog_is_open(id_) != 0; }

    /// Unless it is open already, opens it around the tree that `build` returns.
    template <class Build>
    void open(const char* title, int width, int height, Build build) {
        if (is_open()) {
            return;
        }
        id_ = host_.ui_create_dialog(title, width, height, TINDRAL_WINDOW_FIXED);
        update([&] { host_.ui_set_dialog_root(id_, build()); });
    }

    /// Lets the user see all that `change` does at once.
    template <class Change>
    void update(Change change) {
        if (id_ >= 0) {
            host_.ui_begin_dialog_update(id_);
            change();
            host_.ui_end_dialog_update(id_);
        }
    }

    void close() {
        if (id_ >= 0) {
            host_.ui_close_dialog(std::exchange(id_, -1));
        }
    }

private:
    sdk::Host host_;
    int id_ = -1;
};

}  // namespace tindral::plugin::parley
