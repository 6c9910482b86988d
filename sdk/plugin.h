/* The boundary between the Tindral host and a plugin. Plain C99.
 *
 * A plugin is a shared library that exports one function, `tindral_plugin_init`. The host reads
 * the entry points from the table that it returns and hands each of them a `TindralHost`, through
 * which the plugin reaches everything else (see host_api.h).
 *
 * Every entry point is called on the host's main thread, with its OpenGL context current. */
#ifndef TINDRAL_SDK_PLUGIN_H
#define TINDRAL_SDK_PLUGIN_H

#include "host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host refuses a plugin that was built against any other version. */
enum { TINDRAL_API_VERSION = 16 };

/* Results of `plugin_init` and `plugin_on_create_pane`. */
enum { TINDRAL_PLUGIN_OK = 0, TINDRAL_PLUGIN_FAILED = -1 };

/* All texts live as long as the library. */
typedef struct TindralPluginInfo {
    int32_t api_version;
    const char* id; /* names the plugin's configuration and its log lines */
    const char* version;
    const char* description;
    const char* author;
} TindralPluginInfo;

#define TINDRAL_PLUGIN_AUTHOR "The Tindral authors"

/* An entry that the plugin does not offer is null. */
typedef struct TindralPluginExports {
    /* Starts the plugin. After a failure the host calls nothing more, not even the shut-down. */
    int (*plugin_init)(TindralHost* host);

    /* Stops the plugin's threads and frees what it holds. Once this has returned the host calls
     * none of its callbacks; it may start the plugin again. */
    void (*plugin_shutdown)(TindralHost* host);

    /* Once a frame; `dt` is the time since the previous frame in seconds. */
    void (*plugin_on_frame)(TindralHost* host, double dt);

    /* May be called at any time, also before the start. */
    TindralPluginInfo (*plugin_get_info)(void);

    /* A text to keep with the pane's panel, or null for none. Valid until the next call. */
    const char* (*plugin_save_pane_state)(TindralHost* host, int pane);

    /* Hands back a saved text once the pane's panel exists again. Valid for the call. */
    void (*plugin_restore_pane_state)(TindralHost* host, int pane, const char* json);

    /* Asks the plugin to open a panel. */
    int (*plugin_on_create_pane)(TindralHost* host);
} TindralPluginExports;

/* Returns the plugin's static table and does nothing else. */
__attribute__((visibility("default"))) const TindralPluginExports* tindral_plugin_init(void);

#ifdef __cplusplus
}
#endif

#endif
