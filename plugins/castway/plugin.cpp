/*
 * Gives the host the address of the plugin's exports.
 */
#include "castway/entry_points.hpp"

const TindralPluginExports* tindral_plugin_init() {
    return &tindral::plugin::castway::plugin_exports();
}
