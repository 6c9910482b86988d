/*
 * Hands the host the address of the plugin's export table.
 */
#include "aurora/entry_points.hpp"

const TindralPluginExports* tindral_plugin_init() {
    return &tindral::plugin::plugin_exports();
}
