#pragma once

#include <string>

#include "castway/workers/cancel_flag.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

enum class YtDlpDiscoverySource { None, Config, CompileTime, Bundled, Path };

const char* discovery_source_name(YtDlpDiscoverySource source);

struct YtDlpDiscoveryResult {
    bool found = false;  ///< there is a program, and it runs
    std::string path;    ///< the one that was probed, whether it ran or not
    std::string version;
    std::string error;  ///< for the user: the places checked, or why the probe failed
    YtDlpDiscoverySource source = YtDlpDiscoverySource::None;
    double probe_ms = 0;
};

/// The folder of the library that holds this code; empty when the loader cannot tell.
std::string get_plugin_module_directory();

/// Looks at the setting "yt_dlp_path", then in `module_dir`, then along PATH, for the program; it
/// is `found` without a version, not yet asked. On the frame thread, and quick.
YtDlpDiscoveryResult locate_ytdlp(const sdk::Host& host,
                                  const std::string& module_dir = get_plugin_module_directory());
/// Asks a program that was located for its version; passes on one that was not. Any thread may
/// ask. Blocks for four seconds at most, and for one when `cancel` is set.
YtDlpDiscoveryResult probe_ytdlp(const sdk::Host& host, const YtDlpDiscoveryResult& located,
                                 const CancelFlag* cancel = nullptr);
/// Both.
YtDlpDiscoveryResult discover_and_probe_ytdlp(
    const sdk::Host& host, const std::string& module_dir = get_plugin_module_directory());

}  // namespace tindral::plugin::castway
