/*
 * Finds the yt-dlp program and runs it with --version to learn whether it works. Search tries the
 * configured path, the plugin's folder and PATH in that order, and the first to give a path ends
 * the search. If that program then fails its probe, no later place is tried: the result keeps its
 * path and the error, with found false. Each miss adds its reason to one string, which becomes the
 * message when no place has the program. The calling thread waits for the probe.
 */
#include "castway/resolve/yt_dlp_discovery.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "base/enum_table.hpp"
#include "castway/workers/process_runner.hpp"
#include "sdk/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "yt-dlp";
constexpr const char* kProjectPage = "https://github.com/yt-dlp/yt-dlp";
constexpr std::chrono::seconds kProbeTimeout{3};
/// A version is a line, with perhaps a warning or two; a probe that prints more is stopped.
constexpr std::size_t kVersionBytes = std::size_t{64} << 10;

// Only its address matters: dladdr uses it to tell which loaded library holds this code, so it
// must stay in the same library as the plugin.
void module_anchor_function() {}

// The overload with an error code does not throw; a path that cannot be examined, say for lack of
// permission on a folder, counts as missing.
bool file_exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

bool is_executable(const fs::path& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

/// Each `find_` gives a path, or adds to `checked` why it has none.
struct Search {
    // Held by reference, so the host must outlive the search.
    const sdk::Host& host;
    fs::path module_dir;
    // Reads as one list because the methods run in order, each piece but that of PATH ending in a
    // comma: "config path (not set), compile-time path (not configured), bundled (plugin dir
    // unknown), PATH (not found)".
    std::string checked{};

    std::nullopt_t nothing(const std::string& why) {
        checked += why;
        return std::nullopt;
    }

    std::optional<std::string> find_configured() {
        const std::string setting =
            sdk::json::get_string(host.config_get("castway"), "yt_dlp_path", "");
        if (setting.empty()) {
            return nothing("config path (not set), ");
        }
        std::error_code error;
        // An absolute setting replaces module_dir in the join, and a relative one is added to it:
        // with "/opt/p", "bin/yt-dlp" becomes "/opt/p/bin/yt-dlp" but "/usr/bin/yt-dlp" stays. The
        // weak form accepts a path whose end does not exist, which leaves the miss to be reported
        // below.
        const fs::path canonical = fs::weakly_canonical(module_dir / setting, error);
        std::string path = error ? module_dir / setting : canonical;
        host.log_info("yt-dlp discovery: checking config path: " + path);
        // Only existence is tested. A configured file that cannot be run is still returned, and
        // its failure shows up in the probe instead of being hidden by a copy found elsewhere.
        if (!file_exists(path)) {
            host.log_warn("yt-dlp config path set but file not found: " + path);
            return nothing("config path (" + path + " -- not found), ");
        }
        return path;
    }

    std::optional<std::string> find_bundled() {
        checked += "compile-time path (not configured), ";
        if (module_dir.empty()) {
            return nothing("bundled (plugin dir unknown), ");
        }
        std::string path = module_dir / kProgramName;
        host.log_info("yt-dlp discovery: checking bundled path: " + path);
        if (!file_exists(path)) {
            return nothing("bundled (" + path + " -- not found), ");
        }
        // The mode is changed only when execute permission is missing; if that fails, the search
        // goes on to PATH.
        if (!is_executable(path) && !make_executable(path)) {
            return nothing("bundled (" + path + " -- not executable), ");
        }
        return path;
    }

    std::optional<std::string> find_on_path() {
        host.log_info("yt-dlp discovery: searching PATH");
        std::istringstream folders(sdk::or_empty(std::getenv("PATH")));
        for (std::string folder; std::getline(folders, folder, ':');) {
            // Empty entries, as in "/bin::/usr/bin", are skipped; by Unix custom they would mean
            // the current directory.
            if (fs::path path = fs::path(folder) / kProgramName;
                !folder.empty() && is_executable(path)) {
                return path;
            }
        }
        return nothing("PATH (not found)");
    }

    /// Archives often lose a file's mode.
    bool make_executable(const std::string& path) const {
        host.log_warn("Bundled yt-dlp exists but is not executable, attempting chmod: " + path);
        // Succeeds only for the file's owner or a privileged process, so a plugin installed by
        // another user can fail here.
        if (::chmod(path.c_str(), 0755) != 0) {
            host.log_warn("chmod failed for bundled yt-dlp, falling through to PATH");
            return false;
        }
        host.log_info("chmod succeeded for bundled yt-dlp");
        return true;
    }
};

// The first cause that applies decides, and the runner's own error text is used when the exit code
// is not positive. The number of seconds is written out in the message and has to follow
// kProbeTimeout.
std::string probe_failure(const ProcessResult& probe) {
    if (probe.timed_out) {
        return "yt-dlp --version timed out after 3 seconds";
    }
    if (probe.signalled) {
        return "yt-dlp --version terminated abnormally";
    }
    return probe.exit_code > 0
               ? "yt-dlp --version exited with code " + std::to_string(probe.exit_code)
               : probe.error;
}

YtDlpDiscoveryResult run_version_probe(const sdk::Host& host, const std::string& path,
                                       YtDlpDiscoverySource source) {
    host.log_info(sdk::format("yt-dlp discovery: probing %s (source: %s)", path.c_str(),
                              discovery_source_name(source)));
    // A steady clock keeps a change of the system time from distorting probe_ms.
    const auto start = std::chrono::steady_clock::now();
    const auto probe = run_process(
        {path, "--version"},
        {.timeout = kProbeTimeout, .merge_output = true, .max_output_bytes = kVersionBytes});
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;

    YtDlpDiscoveryResult result{
        .found = probe.ok, .path = path, .source = source, .probe_ms = elapsed.count()};
    if (probe.ok) {
        result.version = sdk::trim(probe.stdout_text);
    } else {
        result.error = "yt-dlp found at " + path + " but probe failed: " + probe_failure(probe);
    }
    return result;
}

}  // namespace

const char* discovery_source_name(YtDlpDiscoverySource source) {
    // In the order of YtDlpDiscoverySource.
    constexpr std::array kNames{"none", "config", "compile-time", "bundled", "PATH"};
    return row_for(kNames, source, "unknown");
}

std::string get_plugin_module_directory() {
    Dl_info module{};
    if (::dladdr(reinterpret_cast<void*>(&module_anchor_function), &module) == 0 ||
        module.dli_fname == nullptr) {
        return "";
    }
    // The loader may report a relative name, which would change its meaning with the working
    // directory, so it is made absolute; if that fails, the name is used as it came.
    std::error_code error;
    const fs::path absolute = fs::absolute(module.dli_fname, error);
    return (error ? fs::path(module.dli_fname) : absolute).parent_path();
}

YtDlpDiscoveryResult discover_and_probe_ytdlp(const sdk::Host& host,
                                              const std::string& module_dir) {
    Search search{host, module_dir};
    if (const auto path = search.find_configured()) {
        return run_version_probe(host, *path, YtDlpDiscoverySource::Config);
    }
    if (const auto path = search.find_bundled()) {
        return run_version_probe(host, *path, YtDlpDiscoverySource::Bundled);
    }
    if (const auto path = search.find_on_path()) {
        return run_version_probe(host, *path, YtDlpDiscoverySource::Path);
    }
    // The other members keep their defaults: found is false, source is None and path is empty.
    return {.error = "yt-dlp not found. Checked: " + search.checked + ". Install yt-dlp from " +
                     kProjectPage + " or set \"yt_dlp_path\" in castway plugin config."};
}

}  // namespace tindral::plugin::castway
