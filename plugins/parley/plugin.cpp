/*
 * Hands the host the address of the plugin's export table.
 */
#include "parley/entry_points.hpp"

const TindralPluginExports* tindral_plugin_init() {
    return &tindral::plugin::parley::plugin_exports();
}
