#pragma once

#include <optional>
#include <string>

#include "base/child_process.hpp"
#include "support/environment.hpp"

namespace tindral::test {

/// A real, unlocked gnome-keyring on a D-Bus of its own. A host that is given `variable()` keeps
/// its secrets there, so they outlive it.
class PrivateKeyring {
public:
    PrivateKeyring();

    std::string address() const { return "unix:path=" + (dir_ / "bus").string(); }
    std::string variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address(); }
    const std::filesystem::path& folder() const { return dir_.path(); }

    /// Locks it, with nobody there to be asked for the password.
    bool lock() const;
    /// Stops the daemon, so that the bus passes calls on and no answer comes; `resume` goes on.
    void pause() const;
    void resume() const;

private:
    /// Starts the keyring daemon on our bus; whether it came to answer in time.
    bool start_daemon();
    /// Whether the method call to `destination` on our bus is answered without an error.
    bool call(const std::string& destination, const std::vector<std::string>& arguments) const;

    TempDir dir_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> daemon_;
};

}  // namespace tindral::test
