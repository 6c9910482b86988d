/* The operations that the host offers to plugins. Plain C99.
 *
 * What holds for all of them, unless an entry says otherwise:
 *  - Any entry may be null. C++ plugins call through sdk/host.hpp, which skips a missing one.
 *  - Texts are zero-terminated UTF-8. The host copies what it is given. A text that it returns is
 *    the host's and is valid until the caller's next call of the same operation.
 *  - An unknown or stale handle is ignored, or gives the operation's failure result.
 *  - Callbacks run on the main thread, never from inside another operation, and may call any
 *    operation, also one that destroys the widget that they were called for. A null callback
 *    removes the previous one.
 *  - [main thread] is the thread that calls the entry points. */
#ifndef TINDRAL_SDK_HOST_API_H
#define TINDRAL_SDK_HOST_API_H

#include "host_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct TindralHostApi {
    /* ---- Actions and events [main thread] -------------------------------------------------- */

    /* Offers a command to the user. Registering an id again replaces it. 1 on success. */
    int (*register_action)(TindralHost* host, const char* id, const char* label,
                           TindralActionFn callback, void* user);
    /* Binds a combination such as "Ctrl+Shift+F" to an action. 1 on success. */
    int (*bind_action_shortcut)(TindralHost* host, const char* keys, const char* action_id);
    /* Calls back each time the host raises `event`. */
    void (*subscribe_event)(TindralHost* host, const char* event, TindralEventFn callback,
                            void* user);
    /* Ends the caller's subscriptions to `event` that were made with this `user`. */
    void (*unsubscribe_event)(TindralHost* host, const char* event, void* user);

    /* ---- Log and notices [any thread] ------------------------------------------------------ */

    /* Adds a line to the host's log; `source` is the plugin's id. */
    void (*host_log_info)(TindralHost* host, const char* source, const char* message);
    void (*host_log_warn)(TindralHost* host, const char* source, const char* message);
    void (*host_log_error)(TindralHost* host, const char* source, const char* message);
    /* A line for whoever looks into a fault, such as one for each message or chunk. The host keeps
     * these only when TINDRAL_LOG_DEBUG is set in its environment. */
    void (*host_log_debug)(TindralHost* host, const char* source, const char* message);
    /* Shows a passing notice. `level` is "info", "warn" or "error". A `duration` below 100 counts
     * seconds, any other milliseconds. `reserved` is 0. */
    void (*notify)(TindralHost* host, const char* title, const char* message, const char* level,
                   int duration, int reserved);

    /* ---- Configuration [main thread] ------------------------------------------------------- */

    /* A plugin's stored JSON text, or null. Valid until that plugin's next `config_set`. */
    const char* (*config_get)(TindralHost* host, const char* plugin_id);
    /* Replaces the caller's JSON text; `when` is a TindralConfigWrite. 1 when it is kept; 0, with
     * a notice to the user and the stored text left as it was, for a text that could not be read
     * back: one that is not a JSON object, or is larger than 1 MiB. */
    int (*config_set)(TindralHost* host, const char* json, int when);

    /* ---- Vault [any thread] ---------------------------------------------------------------- */

    /* Secrets, named by a namespace and a key. Each int result is a TindralVaultStatus. */
    int (*vault_has)(TindralHost* host, const char* ns, const char* key);
    int (*vault_store)(TindralHost* host, const char* ns, const char* key, const char* value);
    int (*vault_delete)(TindralHost* host, const char* ns, const char* key);
    /* On success `*value` is the caller's until it hands it to `vault_free`; else it is null. */
    int (*vault_load)(TindralHost* host, const char* ns, const char* key, char** value);
    /* Wipes and frees a loaded value. */
    void (*vault_free)(TindralHost* host, char* value);
    /* Why this thread's last vault operation failed, or null when it did not. */
    const char* (*vault_last_error)(TindralHost* host);

    /* ---- Desktop [main thread] ------------------------------------------------------------- */

    /* The clipboard's text; null or empty when it holds none. */
    const char* (*clipboard_get_text)(TindralHost* host);
    void (*clipboard_set_text)(TindralHost* host, const char* text);
    /* Opens an http or https address in the user's browser. */
    void (*open_url)(TindralHost* host, const char* url);

    /* ---- Files [any thread] ---------------------------------------------------------------- */

    /* Non-zero when `path` is a folder. */
    int (*fs_is_dir)(TindralHost* host, const char* path);
    /* Fills up to `capacity` entries, sorted by name, and returns how many; -1 on failure. */
    int (*fs_list_dir)(TindralHost* host, const char* path, TindralDirEntry* entries, int capacity);
    /* 0 on success, -1 on failure. */
    int (*fs_stat)(TindralHost* host, const char* path, TindralFileStat* stat);
    /* Reads up to `size` bytes of a regular file and returns how many; -1 on failure. */
    int (*fs_read_file)(TindralHost* host, const char* path, char* buffer, int size);

    /* ---- Panels [main thread] -------------------------------------------------------------- */

    /* Opens and focuses a panel on the side "left", "right", "top" or "bottom", taking `fraction`
     * of the window. Returns its id; negative on failure. */
    int (*ui_create_panel)(TindralHost* host, const char* side, const char* title, float fraction);
    /* Makes `root` the panel's content and frees the previous one. */
    void (*ui_set_panel_root)(TindralHost* host, int panel, TindralNode root);
    /* 0 once the user or the plugin has closed the panel. */
    int (*ui_panel_is_open)(TindralHost* host, int panel);
    /* Closes the panel and frees its widgets. */
    void (*ui_close_panel)(TindralHost* host, int panel);
    /* Bracket changes that the user must see together. */
    void (*ui_begin_update)(TindralHost* host, int panel);
    void (*ui_end_update)(TindralHost* host, int panel);
    /* Asks for the panel's render surfaces to be drawn in the next frame. */
    void (*ui_request_redraw)(TindralHost* host, int panel);
    /* Non-zero when keys go to this panel. */
    int (*ui_panel_has_focus)(TindralHost* host, int panel);
    /* Makes `node` the widget that has the keyboard while its panel has. */
    void (*ui_set_focus)(TindralHost* host, int panel, TindralNode node);
    int (*ui_node_has_focus)(TindralHost* host, int panel, TindralNode node);
    /* Sees the panel's keys after the bound actions and before the focused widget. */
    void (*ui_set_panel_key_handler)(TindralHost* host, int panel, TindralKeyFn callback,
                                     void* user);
    /* Told when the panel gains or loses the keyboard. */
    void (*ui_set_panel_focus_handler)(TindralHost* host, int panel, TindralFocusFn callback,
                                       void* user);
    /* Told when the panel has moved to another OpenGL context and its old objects are gone. */
    void (*ui_set_panel_context_handler)(TindralHost* host, int panel, TindralActionFn callback,
                                         void* user);
    /* Told of files dropped on the panel. */
    void (*ui_set_panel_drop_handler)(TindralHost* host, int panel, TindralDropFn callback,
                                      void* user);
    /* The pane that holds the panel; 0 when there is none. */
    int (*panel_get_pane)(TindralHost* host, int panel);
    /* The panel's size in pixels; 0 until it has been laid out. */
    void (*panel_get_size)(TindralHost* host, int panel, int* width, int* height);
    /* The content pane that has the focus; below 1 when there is none. */
    int (*pane_get_focused)(TindralHost* host);

    /* ---- Dialogs [main thread] ------------------------------------------------------------- */

    /* Opens a floating window of at least this size; `flags` are TindralWindowFlags. Returns its
     * id; negative on failure. The other operations work as their twins for panels do. */
    int (*ui_create_dialog)(TindralHost* host, const char* title, int width, int height, int flags);
    void (*ui_set_dialog_root)(TindralHost* host, int dialog, TindralNode root);
    int (*ui_dialog_is_open)(TindralHost* host, int dialog);
    void (*ui_close_dialog)(TindralHost* host, int dialog);
    void (*ui_begin_dialog_update)(TindralHost* host, int dialog);
    void (*ui_end_dialog_update)(TindralHost* host, int dialog);

    /* ---- Property windows [main thread] ---------------------------------------------------- */

    /* Opens a dialog of labelled sliders. Returns its id; negative on failure. */
    int (*propwin_create)(TindralHost* host, const char* title, int width, int height, int flags);
    void (*propwin_set_subtitle)(TindralHost* host, int window, const char* text);
    /* Removes all rows; those added up to `propwin_end` take their place. */
    void (*propwin_begin)(TindralHost* host, int window);
    void (*propwin_add_slider)(TindralHost* host, int window, const char* name, const char* label,
                               float value, float min, float max, float step);
    void (*propwin_end)(TindralHost* host, int window);
    /* Told the row's `name` and its value each time the user moves a slider. */
    void (*propwin_on_change)(TindralHost* host, int window, TindralPropertyFn callback,
                              void* user);
    void (*propwin_close)(TindralHost* host, int window);

    /* ---- Containers [main thread] ---------------------------------------------------------- */

    /* Lengths are pixels. A node lives until the tree that holds it is cleared or closed. Rows and
     * columns give their spare room to the children that can use it: fields, sliders, lists,
     * scroll areas and render surfaces. */
    TindralNode (*ui_create_row)(TindralHost* host, float spacing);
    TindralNode (*ui_create_column)(TindralHost* host, float spacing);
    /* A column without spacing. */
    TindralNode (*ui_create_group)(TindralHost* host);
    /* Shows the first of its children that is not hidden. */
    TindralNode (*ui_create_stack)(TindralHost* host);
    /* Scrolls its children up and down. */
    TindralNode (*ui_create_scroll)(TindralHost* host);
    TindralNode (*ui_create_inset_box)(TindralHost* host, float top, float right, float bottom,
                                       float left);
    /* Fixes its content's size; a side may be TINDRAL_SIZE_AUTO. */
    TindralNode (*ui_create_sized_box)(TindralHost* host, float width, float height);
    /* Sets its content on a rounded plate. */
    TindralNode (*ui_create_card)(TindralHost* host, float padding, float radius, float border);
    /* Makes its content one target for `ui_on_click`. */
    TindralNode (*ui_create_clickable)(TindralHost* host);
    /* Two sides with a divider that the user can drag; the widths are the left side's. A hidden
     * side leaves its room to the other. */
    TindralNode (*ui_create_split)(TindralHost* host, TindralNode left, TindralNode right,
                                   float min_width, float width, float max_width);
    /* A header and a footer of at least the given heights, and a body that takes the rest. */
    TindralNode (*ui_create_dock_layout)(TindralHost* host, TindralNode header, TindralNode body,
                                         TindralNode footer, float header_height,
                                         float footer_height);
    /* Ignored when `child` has a parent already. */
    void (*ui_append_child)(TindralHost* host, TindralNode parent, TindralNode child);
    /* Frees all that is below `node`; their callbacks are not called again. */
    void (*ui_clear_children)(TindralHost* host, TindralNode node);

    /* ---- Leaves [main thread] -------------------------------------------------------------- */

    /* A short text; `style` is a TindralTextStyle. */
    TindralNode (*ui_create_label)(TindralHost* host, const char* text, int style);
    /* Wrapped text of any length; `align` is a TindralTextAlign. */
    TindralNode (*ui_create_text_block)(TindralHost* host, const char* text, int style, int align);
    /* `style` is a TindralButtonStyle. */
    TindralNode (*ui_create_button)(TindralHost* host, const char* label, int style);
    TindralNode (*ui_create_toggle)(TindralHost* host, const char* label, int checked);
    TindralNode (*ui_create_slider)(TindralHost* host, float min, float max, float value,
                                    float step);
    TindralNode (*ui_create_dropdown)(TindralHost* host);
    TindralNode (*ui_create_list)(TindralHost* host);
    /* A field of one line, and one of `rows` lines. */
    TindralNode (*ui_create_text_input)(TindralHost* host, const char* placeholder);
    TindralNode (*ui_create_text_area)(TindralHost* host, const char* placeholder, int rows);
    /* In a column a rule; in a row a gap that pushes its neighbours apart. */
    TindralNode (*ui_create_separator)(TindralHost* host);
    /* Empty room; size 0 takes what no sibling can use. */
    TindralNode (*ui_create_spacer)(TindralHost* host, float size);
    /* An area that the plugin draws with OpenGL. It has the given size inside a scroll area and
     * fills the room that it is offered elsewhere. */
    TindralNode (*ui_create_render_surface)(TindralHost* host, float width, float height);

    /* ---- Widget content [main thread] ------------------------------------------------------ */

    /* What a plugin writes here never fires the widget's callback. */
    void (*ui_set_text)(TindralHost* host, TindralNode node, const char* text);
    /* Copies the whole characters that fit into `size` bytes with a terminator; returns the
     * number of bytes before it. */
    int (*ui_get_text)(TindralHost* host, TindralNode node, char* buffer, int size);
    /* `flags` are TindralNodeFlags. */
    void (*ui_set_flags)(TindralHost* host, TindralNode node, int flags);
    void (*ui_set_checked)(TindralHost* host, TindralNode toggle, int checked);
    void (*ui_set_value)(TindralHost* host, TindralNode slider, float value);
    void (*ui_set_options)(TindralHost* host, TindralNode dropdown, const char* const* options,
                           int count);
    void (*ui_set_selected)(TindralHost* host, TindralNode dropdown, int index);
    /* Replaces the rows; `items` may be null when `count` is 0. */
    void (*ui_set_list_items)(TindralHost* host, TindralNode list, const TindralListItem* items,
                              int count);
    /* A row that does not exist selects none. */
    void (*ui_set_list_selection)(TindralHost* host, TindralNode list, int row);
    /* `mode` is a TindralListMode. */
    void (*ui_set_list_mode)(TindralHost* host, TindralNode list, int mode);
    void (*ui_scroll_to_end)(TindralHost* host, TindralNode scroll);
    /* Copies 8-bit RGBA pixels, top row first, into an image for list rows; 0 on failure. */
    uint32_t (*ui_upload_image_rgba)(TindralHost* host, const uint8_t* pixels, int width,
                                     int height);
    void (*ui_release_image)(TindralHost* host, uint32_t image);

    /* ---- Widget callbacks [main thread] ---------------------------------------------------- */

    /* A button or clickable was pressed. */
    void (*ui_on_click)(TindralHost* host, TindralNode node, TindralClickFn callback, void* user);
    void (*ui_on_toggle)(TindralHost* host, TindralNode node, TindralToggleFn callback, void* user);
    void (*ui_on_value_change)(TindralHost* host, TindralNode node, TindralValueFn callback,
                               void* user);
    void (*ui_on_text_change)(TindralHost* host, TindralNode node, TindralTextFn callback,
                              void* user);
    /* A list row or dropdown option was chosen; the text is its label. */
    void (*ui_on_select)(TindralHost* host, TindralNode node, TindralSelectFn callback, void* user);
    /* The list's selected row was double-clicked, or Enter was pressed on it. */
    void (*ui_on_activate)(TindralHost* host, TindralNode node, TindralClickFn callback,
                           void* user);
    /* Draws a surface into a cleared framebuffer of its own, with the viewport set to all of it.
     * The callback may leave any OpenGL state behind. */
    void (*ui_on_render)(TindralHost* host, TindralNode node, TindralRenderFn callback, void* user);
    /* The user has closed the surface's window: it will not be drawn again. */
    void (*ui_on_render_release)(TindralHost* host, TindralNode node, TindralClickFn callback,
                                 void* user);

    /* ---- Audio output [any thread] --------------------------------------------------------- */

    /* The format of every stream: interleaved 32-bit floats. Non-zero on success. */
    int (*audio_out_get_format)(TindralHost* host, int* sample_rate, int* channels);
    /* Opens a stream that is not yet playing; `role` is a TindralAudioRole. 0 on failure. */
    uint32_t (*audio_out_open)(TindralHost* host, int role);
    void (*audio_out_close)(TindralHost* host, uint32_t stream);
    /* Starts or resumes. */
    void (*audio_out_start)(TindralHost* host, uint32_t stream);
    /* Halts, keeping the queued samples and the position. */
    void (*audio_out_pause)(TindralHost* host, uint32_t stream);
    /* Halts, drops the queued samples and sets the position to 0. */
    void (*audio_out_stop)(TindralHost* host, uint32_t stream);
    /* Drops the queued samples. */
    void (*audio_out_flush)(TindralHost* host, uint32_t stream);
    /* Queues up to `count` floats and returns how many it took; 0 while full. A stream holds about
     * a second, playing or not. */
    int (*audio_out_write)(TindralHost* host, uint32_t stream, const float* samples, int count);
    /* Seconds of sound played so far. It stands still while the stream is starved. */
    double (*audio_out_get_position)(TindralHost* host, uint32_t stream);
    /* Volumes run from 0 to 1. */
    void (*audio_out_set_volume)(TindralHost* host, uint32_t stream, float volume);
    float (*audio_get_master_volume)(TindralHost* host);
    void (*audio_set_master_volume)(TindralHost* host, float volume);
    /* Says what a stream is playing and which controls apply to it. Times are seconds. */
    void (*media_session_update)(TindralHost* host, uint32_t stream, const char* title,
                                 const char* artist, const char* source, int playing,
                                 double duration, double position, int can_pause, int can_seek,
                                 int can_next, int can_previous);

    /* ---- Audio capture [any thread] -------------------------------------------------------- */

    /* Opens a mono tap on what is heard, at the output's rate; 0 on failure. */
    int (*audio_capture_open)(TindralHost* host);
    void (*audio_capture_close)(TindralHost* host, int capture);
    void (*audio_capture_start)(TindralHost* host, int capture);
    void (*audio_capture_stop)(TindralHost* host, int capture);
    /* Copies the latest `capacity` samples or fewer, oldest first, and returns how many; 0 while
     * nothing is playing. Reads that follow each other closely overlap. */
    int (*audio_capture_read)(TindralHost* host, int capture, float* samples, int capacity);

    /* ---- DSP chain [main thread] ----------------------------------------------------------- */

    /* Each copies up to `size` bytes of a JSON document, without a terminator, and returns its
     * whole length; a null buffer asks for the length alone.
     *   {"effect_types":[{"type_id","display_name",
     *                     "params":[{"id","label","min","max","step","default"}]}]}
     *   {"buses":[{"bus","effects":[{"effect_id","type_id","display_name","enabled","wet",
     *                                "params":{ID:VALUE}}]}]} */
    int (*dsp_get_catalog_json)(TindralHost* host, char* buffer, int size);
    int (*dsp_get_chain_json)(TindralHost* host, char* buffer, int size);
    /* Inserts an effect with its default values and returns its id; 0 on failure. */
    uint32_t (*dsp_add_effect)(TindralHost* host, const char* bus, const char* type_id,
                               int position);
    void (*dsp_remove_effect)(TindralHost* host, uint32_t effect);
    void (*dsp_move_effect)(TindralHost* host, uint32_t effect, int position);
    /* Takes the new value of "enabled": 0 bypasses the effect. */
    void (*dsp_set_bypass)(TindralHost* host, uint32_t effect, int enabled);
    /* The value is held to the catalog's range. */
    void (*dsp_set_param)(TindralHost* host, uint32_t effect, const char* param, float value);
    /* Linear levels behind the chain, over the last moments of sound. */
    void (*dsp_get_levels)(TindralHost* host, const char* bus, float* peak_left, float* peak_right,
                           float* rms_left, float* rms_right);

    /* ---- Pane effects [main thread] -------------------------------------------------------- */

    /* Compiles 1 to TINDRAL_FX_MAX_PASSES GLSL 330 fragment shaders that run one after another,
     * each at its scale of the pane's size (`pass_scales` null: all 1). Returns an id; 0 on
     * failure.
     *
     * A pass reads `in vec2 v_texcoord` and writes one `out vec4`, with premultiplied alpha. It
     * may declare the samplers u_input (the previous pass's output), u_original (the first pass's
     * input) and u_prev_frame (the effect's last output), float u_time (seconds), and vec2
     * u_resolution and u_cell_size (pixels). Any other float uniform is a tunable, which starts at
     * the `default=` in the comment behind its declaration, or at 0. */
    uint32_t (*fx_create_effect)(TindralHost* host, const char* name, int pass_count,
                                 const char* const* pass_sources, const float* pass_scales);
    /* Recompiles one pass; non-zero on success. A failure keeps the working program. */
    int (*fx_reload_effect)(TindralHost* host, uint32_t effect, int pass, const char* source);
    void (*fx_destroy_effect)(TindralHost* host, uint32_t effect);
    /* Why the effect's last reload failed or, for 0, the last creation; null when it did not. */
    const char* (*fx_last_error)(TindralHost* host, uint32_t effect);
    /* `layer` is a TindralEffectLayer; the effects on one layer run in rising `order`. */
    void (*fx_attach_effect)(TindralHost* host, uint32_t effect, int pane, int layer, int order);
    void (*fx_detach_effect)(TindralHost* host, uint32_t effect, int pane, int layer);
    /* The tunables in the order of their declarations, without white space:
     * [{"name":NAME,"type":"float","value":NUMBER},...]. Null for an unknown effect. */
    const char* (*fx_get_params_json)(TindralHost* host, uint32_t effect);
    void (*fx_set_param)(TindralHost* host, uint32_t effect, const char* name, float value);

    /* ---- Secrets, continued [any thread] --------------------------------------------------- */

    /* Non-zero when what the vault keeps outlives this run of the host; 0 for a vault that lives
     * in memory only, as on a desktop without a keyring. */
    int (*vault_is_persistent)(TindralHost* host);

    /* ---- Widgets, continued [main thread] -------------------------------------------------- */

    /* The most bytes that a text input or area holds, for what its plugin can do with the text;
     * what the user types or pastes beyond it is cut, with a notice. `bytes` up to 1 MiB; 0 or
     * less for the host's default of 64 KiB. Text that the plugin sets is not cut. */
    void (*ui_set_max_length)(TindralHost* host, TindralNode node, int bytes);
};

#ifdef __cplusplus
}
#endif

#endif
