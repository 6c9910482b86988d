/* The handles, numbers, records and callbacks that the host's operations use. Plain C99. */
#ifndef TINDRAL_SDK_HOST_TYPES_H
#define TINDRAL_SDK_HOST_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TindralHostApi TindralHostApi;

/* Each plugin has its own, which is how the host knows who is calling. The host keeps private
 * members behind `api`, so a plugin passes the pointer on and never copies the record. */
typedef struct TindralHost {
    const TindralHostApi* api;
} TindralHost;

/* ---- Actions and events -------------------------------------------------------------------- */

typedef void (*TindralActionFn)(TindralHost* host, void* user);
typedef void (*TindralEventFn)(TindralHost* host, const char* event, const char* payload,
                               void* user);

/* ---- Configuration and vault --------------------------------------------------------------- */

enum TindralConfigWrite {
    TINDRAL_CONFIG_WRITE_SOON = 0, /* for values that change in bursts, such as a slider's */
    TINDRAL_CONFIG_WRITE_NOW = 1
};

enum TindralVaultStatus {
    TINDRAL_VAULT_ERROR = -1, /* `vault_last_error` says why */
    TINDRAL_VAULT_ABSENT = 0,
    TINDRAL_VAULT_OK = 1
};

/* ---- Files --------------------------------------------------------------------------------- */

enum { TINDRAL_FILE_NAME_SIZE = 256 };

typedef struct TindralDirEntry {
    char name[TINDRAL_FILE_NAME_SIZE]; /* zero-terminated, without the folder */
    int32_t is_dir;
} TindralDirEntry;

typedef struct TindralFileStat {
    uint64_t size;
    int64_t mtime; /* nanoseconds since the epoch */
    int32_t is_dir;
} TindralFileStat;

/* ---- Widgets ------------------------------------------------------------------------------- */

/* A widget. 0 is none; a handle is never used twice. */
typedef uint64_t TindralNode;

enum TindralTextStyle {
    TINDRAL_TEXT_NORMAL = 0,
    TINDRAL_TEXT_TITLE = 1,
    TINDRAL_TEXT_BODY = 2, /* running text */
    TINDRAL_TEXT_MUTED = 3
};

enum TindralTextAlign { TINDRAL_ALIGN_LEFT = 0, TINDRAL_ALIGN_RIGHT = 1, TINDRAL_ALIGN_CENTER = 2 };

enum TindralButtonStyle {
    TINDRAL_BUTTON_PRIMARY = 0,
    TINDRAL_BUTTON_SECONDARY = 1,
    TINDRAL_BUTTON_QUIET = 2
};

enum TindralNodeFlags { TINDRAL_NODE_SHOWN = 0, TINDRAL_NODE_HIDDEN = 2 };

enum TindralListMode {
    TINDRAL_LIST_COMPACT = 0, /* one line a row: label and badge */
    TINDRAL_LIST_DETAILED = 1 /* also the image and the detail line */
};

enum TindralWindowFlags { TINDRAL_WINDOW_FIXED = 0, TINDRAL_WINDOW_RESIZABLE = 1 };

/* For a side of `ui_create_sized_box` that follows the content. */
enum { TINDRAL_SIZE_AUTO = -1 };

/* One row of a list. The host copies the texts. */
typedef struct TindralListItem {
    const char* id;
    const char* label;
    const char* detail; /* second line, or null */
    const char* badge;  /* short tag, or null */
    uint32_t image;     /* from `ui_upload_image_rgba`, or 0 */
    int32_t enabled;    /* 0: greyed, cannot be selected */
    uint64_t reserved;  /* 0 */
} TindralListItem;

typedef struct TindralUiRenderContext {
    TindralNode surface;
    int32_t surface_width; /* pixels */
    int32_t surface_height;
} TindralUiRenderContext;

/* The paths are valid for the call. */
typedef struct TindralPanelDropEvent {
    int32_t path_count;
    const char* const* paths;
} TindralPanelDropEvent;

/* Key codes, actions and modifier bits have GLFW's values. A printable key's code is the ASCII
 * code of its character on a US keyboard, in upper case: 'K', '7', '/'. */
enum TindralKey {
    TINDRAL_KEY_SPACE = 32,
    TINDRAL_KEY_ESCAPE = 256,
    TINDRAL_KEY_ENTER = 257,
    TINDRAL_KEY_TAB = 258,
    TINDRAL_KEY_BACKSPACE = 259,
    TINDRAL_KEY_DELETE = 261,
    TINDRAL_KEY_RIGHT = 262,
    TINDRAL_KEY_LEFT = 263,
    TINDRAL_KEY_DOWN = 264,
    TINDRAL_KEY_UP = 265,
    TINDRAL_KEY_PAGE_UP = 266,
    TINDRAL_KEY_PAGE_DOWN = 267,
    TINDRAL_KEY_HOME = 268,
    TINDRAL_KEY_END = 269
};

enum TindralKeyAction { TINDRAL_KEY_RELEASE = 0, TINDRAL_KEY_PRESS = 1, TINDRAL_KEY_REPEAT = 2 };

enum TindralKeyModifier {
    TINDRAL_MOD_SHIFT = 0x01,
    TINDRAL_MOD_CONTROL = 0x02,
    TINDRAL_MOD_ALT = 0x04,
    TINDRAL_MOD_SUPER = 0x08,
    TINDRAL_MOD_CAPS_LOCK = 0x10,
    TINDRAL_MOD_NUM_LOCK = 0x20
};

/* Texts and records handed to a callback are valid for the call. */
typedef void (*TindralClickFn)(void* user);
typedef void (*TindralToggleFn)(int checked, void* user);
typedef void (*TindralValueFn)(float value, void* user);
typedef void (*TindralTextFn)(const char* text, void* user);
typedef void (*TindralSelectFn)(int index, const char* text, void* user);
typedef void (*TindralRenderFn)(const TindralUiRenderContext* context, void* user);
typedef void (*TindralFocusFn)(TindralHost* host, int panel, int focused, void* user);
typedef void (*TindralDropFn)(TindralHost* host, int panel, const TindralPanelDropEvent* event,
                              void* user);
/* Returns 1 when it used the key, 0 to leave it to the focused widget. */
typedef int (*TindralKeyFn)(TindralHost* host, int panel, int key, int scancode, int action,
                            int mods, void* user);
/* `value` is the slider's number as decimal text. */
typedef void (*TindralPropertyFn)(TindralHost* host, int window, const char* name,
                                  const char* value, void* user);

/* ---- Sound and effects --------------------------------------------------------------------- */

enum TindralAudioRole { TINDRAL_AUDIO_MEDIA = 1 };

/* The one DSP bus: everything that is played passes through it. */
#define TINDRAL_BUS_PLAYBACK "playback"

enum TindralEffectLayer {
    TINDRAL_LAYER_COMPOSITE = -1, /* the whole pane, once its layers are put together */
    TINDRAL_LAYER_BACKGROUND = 0,
    TINDRAL_LAYER_CONTENT = 1,
    TINDRAL_LAYER_CURSOR = 2,
    TINDRAL_LAYER_SCROLLBAR = 3
};

enum { TINDRAL_FX_MAX_PASSES = 4 };

/* Raised when the host has detached an effect from every pane because it took too long to draw;
 * the payload is the effect's id in decimal. */
#define TINDRAL_EVENT_EFFECT_SWITCHED_OFF "fx.switched_off"

#ifdef __cplusplus
}
#endif

#endif
