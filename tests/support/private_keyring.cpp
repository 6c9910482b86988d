#include "support/private_keyring.hpp"

#include <stdexcept>

#include "base/files.hpp"

namespace tindral::test {
namespace {

// Without service folders, so that the bus starts nothing by itself.
constexpr const char* kBusConfiguration = R"(<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>)";

constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kDefaultCollection = "/org/freedesktop/secrets/aliases/default";

void await(const std::function<bool()>& ready, const char* what) {
    if (!wait_until(ready)) {
        throw std::runtime_error(std::string(what) + " did not start");
    }
}

}  // namespace

PrivateKeyring::PrivateKeyring() {
    const std::string configuration = write_file(dir_ / "bus.conf", kBusConfiguration);
    bus_ =
        *ChildProcess::start({.argv = {"dbus-daemon", "--nofork", "--config-file=" + configuration,
                                       "--address=" + address()}});
    // The socket's file exists before the bus listens on it, and a keyring that finds no bus at
    // its start stays without one; so the bus must answer first.
    await(
        [&] {
            return call("org.freedesktop.DBus",
                        {"/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"});
        },
        "dbus-daemon");

    const std::string folder = dir_.path();
    daemon_ = *ChildProcess::start({
        .argv = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
        .environment = {variable(), "HOME=" + folder, "XDG_RUNTIME_DIR=" + folder},
        .input = ChildProcess::Stream::Pipe,
    });
    write_all(daemon_->input(), "test password");
    daemon_->input().reset();
    await(
        [&] {
            return call(kSecrets, {kDefaultCollection, "org.freedesktop.DBus.Properties.Get",
                                   "string:org.freedesktop.Secret.Collection", "string:Locked"});
        },
        "gnome-keyring-daemon");
}

bool PrivateKeyring::lock() const {
    return call(kSecrets, {"/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                           std::string("array:objpath:") + kDefaultCollection});
}

bool PrivateKeyring::call(const std::string& destination,
                          const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"dbus-send", "--bus=" + address(), "--print-reply",
                                  "--dest=" + destination};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess::start({.argv = argv})->wait().succeeded();
}

}  // namespace tindral::test
