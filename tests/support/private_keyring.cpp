#include "support/private_keyring.hpp"

#include <csignal>
#include <cstdio>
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
constexpr int kDaemonAttempts = 3;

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

    // Now and then, under a full test run, the daemon does not come up at all though the bus
    // answers. What it says goes to our errors, and after a third of our patience another one
    // takes its place.
    for (int attempt = 1; !start_daemon(); ++attempt) {
        if (attempt == kDaemonAttempts) {
            throw std::runtime_error("gnome-keyring-daemon did not start");
        }
        std::fprintf(stderr, "gnome-keyring-daemon is not ready (%s); starting it again\n",
                     daemon_->poll() ? "it has ended" : "it still runs");
    }
}

bool PrivateKeyring::start_daemon() {
    const std::string folder = dir_.path();
    daemon_.reset();  // before the next one starts, so that the bus has freed the names it held
    daemon_ = *ChildProcess::start({
        .argv = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
        .environment = {variable(), "HOME=" + folder, "XDG_RUNTIME_DIR=" + folder},
        .input = ChildProcess::Stream::Pipe,
        .errors = ChildProcess::Stream::Inherit,
    });
    write_all(daemon_->input(), "test password");
    daemon_->input().reset();
    return wait_until(
        [&] {
            return call(kSecrets, {kDefaultCollection, "org.freedesktop.DBus.Properties.Get",
                                   "string:org.freedesktop.Secret.Collection", "string:Locked"});
        },
        kPatience / kDaemonAttempts);
}

void PrivateKeyring::pause() const {
    ::kill(daemon_->pid(), SIGSTOP);
}

void PrivateKeyring::resume() const {
    ::kill(daemon_->pid(), SIGCONT);
}

bool PrivateKeyring::lock() const {
    return call(kSecrets, {"/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                           std::string("array:objpath:") + kDefaultCollection});
}

bool PrivateKeyring::call(const std::string& destination,
                          const std::vector<std::string>& arguments) const {
    // A call that goes unanswered must not outlast the patience of whoever waits on it.
    std::vector<std::string> argv{"dbus-send", "--bus=" + address(), "--print-reply",
                                  "--reply-timeout=2000", "--dest=" + destination};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess::start({.argv = argv})->wait().succeeded();
}

}  // namespace tindral::test
