/* libsonder, the bridge between the player and a music streaming service. Plain C99.
 *
 * What holds for all functions, unless an entry says otherwise:
 *  - Any thread may call them, also several at once. Only destroying or freeing a handle needs its
 *    other calls to have ended.
 *  - A handle that they take is not null.
 *  - Texts are zero-terminated UTF-8. One that is written into a buffer is cut to fit.
 *  - An int result that tells of success is SP_OK; on failure `error` receives a reason.
 *  - A text of a result handle lives as long as the handle. It is null when the row has none or
 *    there is no such row; a number is 0 then.
 *  - Searching, listing and playing fail until a login has succeeded. */
#ifndef SONDER_H
#define SONDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

enum { SP_OK = 0, SP_FAILED = -1 };

/* ---- The bridge ---------------------------------------------------------------------------- */

typedef struct SpBridge SpBridge;

/* A bridge that is not logged in; null on failure. */
SpBridge* sp_bridge_create(char* error, int error_size);
/* Waits for a callback that is running to return. None is called afterwards. */
void sp_bridge_destroy(SpBridge* bridge);

/* ---- Login --------------------------------------------------------------------------------- */

enum SpConnectionState { SP_DISCONNECTED = 0, SP_CONNECTED = 1, SP_CONNECTION_LOST = 2 };
enum SpOAuthStatus { SP_OAUTH_FAILED = -1, SP_OAUTH_WAITING = 0, SP_OAUTH_DONE = 1 };

/* An SpConnectionState. */
int sp_connection_state(SpBridge* bridge);
/* Logs in with the text that an earlier browser login gave. */
int sp_auth_login_with_credentials(SpBridge* bridge, const char* credentials, char* error,
                                   int error_size);
/* Starts a browser login, in place of any earlier one, that listens on this loopback port. `url`
 * receives the address to open. Fails when the port is taken. */
int sp_auth_start_oauth(SpBridge* bridge, int port, char* url, int url_size, char* error,
                        int error_size);
/* An SpOAuthStatus; never blocks. With SP_OAUTH_DONE the bridge is connected and `credentials`
 * holds a secret to keep for the next start. */
int sp_auth_poll_oauth(SpBridge* bridge, char* credentials, int credentials_size, char* error,
                       int error_size);
/* Stops playback, gives up a browser login and disconnects. */
void sp_logout(SpBridge* bridge);

/* ---- Playback ------------------------------------------------------------------------------ */

enum { SP_SAMPLE_RATE = 48000, SP_CHANNELS = 2 };
enum { SP_URI_SIZE = 256, SP_TEXT_SIZE = 512 };

/* The texts are valid for the call. A null one has not changed. */
typedef struct SpPlaybackState {
    int32_t playing;
    int32_t position_ms;
    int32_t duration_ms;
    const char* track_uri;
    const char* title;
    const char* artist;
    const char* album;
    const char* artwork_url;
} SpPlaybackState;

typedef struct SpPlaybackSnapshot {
    uint64_t serial; /* rises when a flag, the duration or a text changes, and with each seek */
    uint8_t reserved1[8];
    int32_t playing;
    int32_t paused;
    int32_t buffering;
    int32_t track_ended; /* the track ran to its end; its texts stay */
    int32_t position_ms;
    int32_t duration_ms;
    uint8_t reserved2[520];
    char track_uri[SP_URI_SIZE]; /* empty while stopped */
    char title[SP_TEXT_SIZE];
    char artist[SP_TEXT_SIZE];
    char album[SP_TEXT_SIZE];
    char artwork_url[SP_TEXT_SIZE];
} SpPlaybackSnapshot;

/* Offers `count` interleaved floats and returns how many it took; the rest is offered again. It may
 * block, which holds playback up. [a thread of the bridge] */
typedef int (*SpAudioFn)(const float* samples, int count, int sample_rate, int channels,
                         void* user);
/* Told of each change that raises the snapshot's serial. [a thread of the bridge] */
typedef void (*SpStateFn)(const SpPlaybackState* state, void* user);

void sp_set_audio_callback(SpBridge* bridge, SpAudioFn callback, void* user);
void sp_set_state_callback(SpBridge* bridge, SpStateFn callback, void* user);

/* None of these waits for a callback. A track that cannot be played leaves playback as it is. */
int sp_play_track(SpBridge* bridge, const char* uri, char* error, int error_size);
void sp_pause(SpBridge* bridge);
void sp_resume(SpBridge* bridge);
/* Forgets the track. */
void sp_stop(SpBridge* bridge);
/* The position is held to the track. A track that has ended is then paused there. */
void sp_seek(SpBridge* bridge, int position_ms);
/* From 0 to 1. */
void sp_set_volume(SpBridge* bridge, float volume);
int sp_position_ms(SpBridge* bridge);
int sp_get_playback_snapshot(SpBridge* bridge, SpPlaybackSnapshot* snapshot);

/* ---- Search -------------------------------------------------------------------------------- */

typedef struct SpSearchResult SpSearchResult;

/* Up to `limit` rows of the kind `type` from the service's catalogue; null on failure. */
SpSearchResult* sp_search(SpBridge* bridge, const char* query, const char* type, int limit,
                          int offset, char* error, int error_size);
/* Up to `limit` rows of any kind from the user's library; null on failure. */
SpSearchResult* sp_search_library(SpBridge* bridge, const char* query, int limit, char* error,
                                  int error_size);
int sp_search_result_count(const SpSearchResult* result);
/* "track", "album", "artist" or "playlist". */
const char* sp_search_result_kind(const SpSearchResult* result, int row);
const char* sp_search_result_uri(const SpSearchResult* result, int row);
const char* sp_search_result_name(const SpSearchResult* result, int row);
/* For a playlist, its owner. */
const char* sp_search_result_artist(const SpSearchResult* result, int row);
const char* sp_search_result_album(const SpSearchResult* result, int row);
const char* sp_search_result_art_url(const SpSearchResult* result, int row);
int sp_search_result_duration_ms(const SpSearchResult* result, int row);
void sp_search_result_free(SpSearchResult* result);

/* ---- The user's playlists ------------------------------------------------------------------ */

typedef struct SpPlaylistResult SpPlaylistResult;

/* Null on failure. */
SpPlaylistResult* sp_get_user_playlists(SpBridge* bridge, char* error, int error_size);
int sp_playlist_result_count(const SpPlaylistResult* result);
const char* sp_playlist_result_uri(const SpPlaylistResult* result, int row);
const char* sp_playlist_result_name(const SpPlaylistResult* result, int row);
const char* sp_playlist_result_art_url(const SpPlaylistResult* result, int row);
int sp_playlist_result_track_count(const SpPlaylistResult* result, int row);
void sp_playlist_result_free(SpPlaylistResult* result);

/* ---- The tracks of a collection ------------------------------------------------------------ */

typedef struct SpPlaylistTracks SpPlaylistTracks;

/* All tracks of a playlist; null on failure. */
SpPlaylistTracks* sp_get_playlist_tracks(SpBridge* bridge, const char* playlist_uri, char* error,
                                         int error_size);
/* Up to `limit` liked songs; null on failure. */
SpPlaylistTracks* sp_get_liked_songs_page(SpBridge* bridge, int offset, int limit, char* error,
                                          int error_size);
/* The rows in this handle, and the tracks in the whole collection. */
int sp_playlist_tracks_count(const SpPlaylistTracks* tracks);
int sp_playlist_tracks_total(const SpPlaylistTracks* tracks);
/* The collection's name. */
const char* sp_playlist_tracks_name(const SpPlaylistTracks* tracks);
const char* sp_playlist_tracks_uri(const SpPlaylistTracks* tracks, int row);
const char* sp_playlist_tracks_track_name(const SpPlaylistTracks* tracks, int row);
const char* sp_playlist_tracks_artist(const SpPlaylistTracks* tracks, int row);
const char* sp_playlist_tracks_art_url(const SpPlaylistTracks* tracks, int row);
int sp_playlist_tracks_duration_ms(const SpPlaylistTracks* tracks, int row);
void sp_playlist_tracks_free(SpPlaylistTracks* tracks);

#pragma GCC visibility pop

#ifdef __cplusplus
}

/* The layouts that every build of the library shares. */
static_assert(offsetof(SpPlaybackState, playing) == 0);
static_assert(offsetof(SpPlaybackState, position_ms) == 4);
static_assert(offsetof(SpPlaybackState, duration_ms) == 8);
static_assert(offsetof(SpPlaybackState, track_uri) == 16);
static_assert(offsetof(SpPlaybackState, title) == 24);
static_assert(offsetof(SpPlaybackState, artist) == 32);
static_assert(offsetof(SpPlaybackState, album) == 40);
static_assert(offsetof(SpPlaybackState, artwork_url) == 48);
static_assert(offsetof(SpPlaybackSnapshot, serial) == 0);
static_assert(offsetof(SpPlaybackSnapshot, playing) == 16);
static_assert(offsetof(SpPlaybackSnapshot, paused) == 20);
static_assert(offsetof(SpPlaybackSnapshot, buffering) == 24);
static_assert(offsetof(SpPlaybackSnapshot, track_ended) == 28);
static_assert(offsetof(SpPlaybackSnapshot, position_ms) == 32);
static_assert(offsetof(SpPlaybackSnapshot, duration_ms) == 36);
static_assert(offsetof(SpPlaybackSnapshot, track_uri) == 560);
static_assert(offsetof(SpPlaybackSnapshot, title) == 816);
static_assert(offsetof(SpPlaybackSnapshot, artist) == 1328);
static_assert(offsetof(SpPlaybackSnapshot, album) == 1840);
static_assert(offsetof(SpPlaybackSnapshot, artwork_url) == 2352);
static_assert(sizeof(SpPlaybackSnapshot) == 2864);
#endif

#endif
