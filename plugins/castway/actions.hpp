#pragma once

#include <span>

#include "castway/castway_plugin.hpp"

namespace tindral::plugin::castway {

struct ActionContext {
    const sdk::Host& host;
    const Endpoints& endpoints;
    CastwayPlugin* plugin;  ///< null while the plugin is not running
};

struct ActionSpec {
    const char* id;
    const char* label;
    void (*run)(const ActionContext& context);
};

/// The commands that the plugin offers. One that finds nothing to act on does nothing.
std::span<const ActionSpec> action_table();

}  // namespace tindral::plugin::castway
