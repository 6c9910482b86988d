/*
 * Hands the host the address of a table with static storage.
 */
#include "timbre/entry_points.hpp"

const TindralPluginExports* tindral_plugin_init() {
    return &tindral::plugin::timbre::plugin_exports();
}
