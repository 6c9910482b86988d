#pragma once

#include <memory>
#include <string>

#include "host/core/host_core.hpp"
#include "host/script/script.hpp"

namespace tindral::host {

/// The window with its OpenGL context, which stays current on this thread, and the core that it
/// shows.
class AppWindow : public Screen {
public:
    /// The error is a sentence for the user.
    static Expected<std::unique_ptr<AppWindow>, std::string> open(std::shared_ptr<Vault> vault);

    virtual HostCore& core() = 0;

    /// Takes input, runs the plugins' frame and draws.
    virtual void frame(double dt) = 0;
    virtual bool close_requested() const = 0;
};

}  // namespace tindral::host
