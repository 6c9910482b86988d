// The player, with every web service at the origin in TEST_SITE. It also offers the action
// "test.listen", which logs whether there is sound in the mix.
#include <cstdlib>

#include "castway/entry_points.hpp"
#include "sdk/host.hpp"
#include "sdk/text.hpp"

namespace {

int (*start_player)(TindralHost*);

void listen(TindralHost* raw_host, void* /*user*/) {
    const tindral::sdk::Host host(raw_host, "test");
    float peak = 0;
    float other = 0;
    host.dsp_get_levels(TINDRAL_BUS_PLAYBACK, &peak, &other, &other, &other);
    host.log_info(peak > 0.001F ? "sound" : "silence");
}

int start(TindralHost* host) {
    host->api->register_action(host, "test.listen", "Listen", listen, nullptr);
    return start_player(host);
}

}  // namespace

const TindralPluginExports* tindral_plugin_init() {
    const std::string site = tindral::sdk::or_empty(std::getenv("TEST_SITE"));
    static TindralPluginExports exports;
    exports = tindral::plugin::castway::plugin_exports({site, site, site, site, site, site, site});
    start_player = std::exchange(exports.plugin_init, start);
    return &exports;
}
