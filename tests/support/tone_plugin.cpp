// The plugin "tone" gives the real host something to hear. It plays a sine wave for ever, as its
// configuration says: {"hertz": 440, "amplitude": 0.5}.
#include <cmath>
#include <numbers>
#include <vector>

#include "sdk/host.hpp"
#include "sdk/json.hpp"

namespace {

using namespace tindral;

sdk::Host g_host;
std::uint32_t g_stream = 0;
std::vector<float> g_second;  ///< whole cycles, so that it can be repeated
std::size_t g_written = 0;

int start(TindralHost* host) {
    g_host = {host, "tone"};
    const char* config = g_host.config_get("tone");
    const double hertz = std::round(sdk::json::get_number(config, "hertz").value_or(440));
    const float amplitude = sdk::json::get_number(config, "amplitude").value_or(0.5F);

    int rate = 0;
    int channels = 0;
    g_host.audio_out_get_format(&rate, &channels);
    for (int frame = 0; frame < rate; ++frame) {
        const double angle = 2 * std::numbers::pi * hertz * frame / rate;
        g_second.insert(g_second.end(), channels, amplitude * static_cast<float>(std::sin(angle)));
    }
    g_stream = g_host.audio_out_open(TINDRAL_AUDIO_MEDIA);
    g_host.audio_out_start(g_stream);
    return TINDRAL_PLUGIN_OK;
}

void top_up(TindralHost* /*host*/, double /*dt*/) {
    while (const int taken = g_host.audio_out_write(
               g_stream, &g_second[g_written], static_cast<int>(g_second.size() - g_written))) {
        g_written = (g_written + taken) % g_second.size();
    }
}

}  // namespace

const TindralPluginExports* tindral_plugin_init() {
    static const TindralPluginExports exports{
        .plugin_init = start,
        .plugin_on_frame = top_up,
        .plugin_get_info =
            [] {
                return TindralPluginInfo{TINDRAL_API_VERSION, "tone"};
            },
    };
    return &exports;
}
