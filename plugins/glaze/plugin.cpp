/*
 * Hands out the address of the plugin's static table of entry points.
 */
#include "glaze/entry_points.hpp"

const TindralPluginExports* tindral_plugin_init() {
    return &glaze::plugin_exports();
}
