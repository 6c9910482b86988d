/*
 * Runs the host from the command line to the exit status. Window, core, sound and an optional
 * script are set up, then the plugins are started, and frames run until a signal, a close request
 * or the script's end; after that the core stops everything. A signal only sets flags and wakes a
 * watchdog thread, which ends the process if the orderly shutdown outlasts kEndWithin.
 */
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "base/files.hpp"
#include "host/core/journal.hpp"
#include "host/desktop/app_window.hpp"
#include "host/desktop/keyring.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/sound_output.hpp"
#include "sdk/callback.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kUsageError = 2;
constexpr std::chrono::nanoseconds kFramePeriod =
    std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

struct KnownPlugin {
    const char* id;
    bool opens_at_first_start;
};

// A later panel's tab comes to the front.
constexpr KnownPlugin kPlugins[] = {
    {"aurora", false}, {"glaze", false}, {"timbre", false}, {"parley", true}, {"castway", true}};

/// How long the host may take to shut down after SIGINT or SIGTERM, saving what it can, before it
/// ends at once: a plugin or a service that does not answer must not keep it running.
constexpr std::chrono::seconds kEndWithin{2};

std::atomic<bool> g_interrupted = false;
std::atomic<int> g_signal = 0;
sem_t g_signalled;

// A signal handler may only make async-signal-safe calls, so it does no more than store two
// atomics and post. The number is stored first, so that whoever sees the flag or the post finds it
// set.
void on_signal(int signal) {
    g_signal = signal;
    g_interrupted = true;
    ::sem_post(&g_signalled);
}

void catch_signals() {
    ::sem_init(&g_signalled, 0, 0);
    // The semaphore must be initialised before this thread and the handlers use it. The thread is
    // detached: without a signal it waits until the process ends.
    std::thread([] {
        // sem_wait also returns when a signal interrupts it, without a post.
        while (::sem_wait(&g_signalled) != 0) {
        }
        std::this_thread::sleep_for(kEndWithin);
        constexpr std::string_view kMessage =
            "tindral-host: the shutdown took too long and was cut short\n";
        // Unlike stdio, write takes no lock that a stuck thread might hold.
        [[maybe_unused]] const ssize_t ignored =
            ::write(STDERR_FILENO, kMessage.data(), kMessage.size());
        // Skips destructors and exit handlers, which could hang too. SIGINT, number 2, gives
        // status 130.
        std::_Exit(128 + g_signal);
    }).detach();
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // A write to a closed pipe then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int fail(const std::string& message, int status = EXIT_FAILURE) {
    // The message may hold a path or a name from the command line.
    std::fprintf(stderr, "tindral-host: %s\n", visible(message).c_str());
    return status;
}

/// In the program's own folder, or else in the lib folder next to that.
fs::path library_of(const std::string& id) {
    std::error_code ignored;
    // For aurora and a program in /opt/t/bin this gives /opt/t/bin/libaurora.so if that exists,
    // else /opt/t/lib/libaurora.so without checking it.
    const fs::path folder = fs::read_symlink("/proc/self/exe", ignored).parent_path();
    const std::string name = "lib" + id + ".so";
    return fs::exists(folder / name, ignored) ? folder / name : folder.parent_path() / "lib" / name;
}

bool is_started(const HostCore& core, const std::string& id) {
    return std::ranges::any_of(
        core.plugins(), [&](const Plugin& plugin) { return plugin.running && plugin.id == id; });
}

void start_plugin(HostCore& core, const std::string& id, bool open_at_first_start) {
    // Loading comes first, because the check below needs the id that the plugin itself gives,
    // which may differ from the name asked for. The new plugin is not running yet, so the check
    // does not find it.
    Plugin* plugin = core.load(library_of(id));
    if (plugin == nullptr) {
        return;
    }
    // Two of one plugin, under two names or one, would share its folder, settings and identity.
    if (is_started(core, plugin->id)) {
        core.report(Level::Error, "Plugin '" + plugin->id + "' is running already");
        return;
    }
    if (!core.start(*plugin)) {
        return;
    }
    core.log.add({Level::Info, "host", "Started " + id});
    if (open_at_first_start && plugin->first_start) {
        core.create_pane(*plugin);
    }
}

void start_plugins(HostCore& core, const std::vector<std::string>& chosen) {
    for (const std::string& id : chosen) {
        // A signal during the start skips the plugins that are left.
        if (!g_interrupted) {
            start_plugin(core, id, /*open_at_first_start=*/false);
        }
    }
    if (chosen.empty()) {
        for (const KnownPlugin& plugin : kPlugins) {
            if (!g_interrupted) {
                start_plugin(core, plugin.id, plugin.opens_at_first_start);
            }
        }
    }
}

UniqueFd duplicate(int fd) {
    return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

/// Keeps standard output for the script's replies; whatever else is printed there joins the log.
UniqueFd take_standard_output() {
    // This must come before dup2, or it would duplicate standard error.
    UniqueFd output = duplicate(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return output;
}

void run_frames(AppWindow& window, std::optional<Script>& script) {
    // One period back, so that the first frame gets a time step of about 1/60 second, not zero.
    Clock::time_point previous = Clock::now() - kFramePeriod;
    Clock::time_point due = Clock::now();
    while (!g_interrupted && !window.close_requested() && !(script && script->finished())) {
        std::this_thread::sleep_until(due);
        const Clock::time_point now = Clock::now();
        // Missed frames are not made up in a burst: one that was due at 16.7 ms but began at 40
        // makes the next due at 40, not at 33.3.
        due = std::max(due + kFramePeriod, now);
        window.frame(std::chrono::duration<double>(now - std::exchange(previous, now)).count());
        if (script) {
            script->step();
        }
    }
}

/// The chosen plugins that have no library, as a message; nothing when all have one.
std::optional<std::string> unknown_plugins(const std::vector<std::string>& chosen) {
    std::string unknown;
    for (const std::string& id : chosen) {
        std::error_code ignored;
        // A library file is enough, so a plugin outside kPlugins can be chosen too; the message
        // names only those in kPlugins.
        if (!fs::exists(library_of(id), ignored)) {
            unknown += (unknown.empty() ? "" : ", ") + id;
        }
    }
    if (unknown.empty()) {
        return std::nullopt;
    }
    std::string known;
    for (const KnownPlugin& plugin : kPlugins) {
        known += (known.empty() ? "" : ", ") + std::string(plugin.id);
    }
    return "No plugin named " + unknown + "; the plugins are " + known;
}

int run(const Options& options) {
    // Checked before anything is set up, so that a mistyped name opens no window.
    if (const std::optional<std::string> unknown = unknown_plugins(options.plugins)) {
        return fail(*unknown, kUsageError);
    }
    catch_signals();
    const bool interactive = options.script == "-";
    UniqueFd commands;
    if (options.script) {
        commands = interactive ? duplicate(STDIN_FILENO) : open_file(*options.script, O_RDONLY);
        // Opening a folder for reading succeeds and only reading it fails, so it is caught here.
        struct stat status {};
        if (commands && ::fstat(commands.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return fail("Cannot read " + *options.script + ": it is a folder");
        }
        if (!commands) {
            return fail("Cannot read " + *options.script + ": " + std::strerror(errno));
        }
    }

    const auto keyring = open_keyring();
    // Without a keyring the run goes on, with a vault in memory.
    const auto opened = AppWindow::open(keyring ? *keyring : std::make_shared<MemoryVault>(false));
    if (!opened) {
        return fail(opened.error());
    }
    AppWindow& window = **opened;
    HostCore& core = window.core();
    if (!keyring) {
        core.report(Level::Warn,
                    "No keyring is available (" + keyring.error() +
                        "), so the chat identity and logins will not outlive this run");
    }
    // It pulls from the mixer of the window's core, so it is declared after the window and
    // destroyed before it.
    const SoundOutput sound(core.mixer);
    if (!sound.problem().empty()) {
        core.report(Level::Warn, "Playback is silent: " + sound.problem());
    } else if (!sound.has_device()) {
        core.log.add({Level::Info, "host", "No sound device: playback is silent"});
    }
    std::optional<Script> script;
    if (commands) {
        // Done before the plugins load, so that what they print does not mix with the replies.
        script.emplace(core, window, std::move(commands), take_standard_output());
    }

    start_plugins(core, options.plugins);
    run_frames(window, script);
    core.stop_all();
    // A script that could not be read to its end fails the run, even an interactive one.
    if (script && script->read_error() != 0) {
        return fail("Cannot read " + options.script.value() + ": " +
                    std::strerror(script->read_error()));
    }

    // Whoever talks to us through a pipe has seen each failure and may have asked for it.
    return script && script->any_failed() && !interactive ? EXIT_FAILURE : EXIT_SUCCESS;
}

int run_command_line(std::span<char* const> arguments) {
    const auto options = parse_options(arguments);
    if (!options) {
        return fail(options.error() + "; see --help", kUsageError);
    }
    // Reached only when every argument was valid: --help next to an unknown option is still an
    // error.
    if (options->help) {
        std::fputs(kUsage, stdout);
        return EXIT_SUCCESS;
    }
    return run(*options);
}

}  // namespace
}  // namespace tindral::host

int main(int argc, char** argv) {
    using namespace tindral;
    return sdk::entry_point<host::run_command_line>({argv + 1, argv + argc});
}
