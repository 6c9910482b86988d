// The bridge's C functions, over a folder of audio files in place of a service.
#include <sonder.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "sdk/text.hpp"
#include "sonder/catalogue.hpp"
#include "sonder/login_page.hpp"
#include "sonder/player.hpp"

using sonder::Entry;

// One bridge is the whole state behind the C functions: the login, the catalogue and the player.
// It holds a mutex and an atomic, so it can be neither copied nor moved and is passed about by
// pointer. Members are destroyed in reverse order, so the player goes first.
struct SpBridge {
    // The variable is read once, when the bridge is made, so a later change of it does not reach
    // this bridge. getenv gives null when it is not set, which is why the value passes through
    // or_empty.
    sonder::Catalogue catalogue{tindral::sdk::or_empty(std::getenv("SONDER_LIBRARY"))};
    // Atomic because sp_connection_state, catalogue_of and the login by credentials touch it
    // without taking login_mutex.
    std::atomic<bool> connected = false;
    // Guards the login pointer, which starting, polling and logging out each replace or read.
    std::mutex login_mutex;
    // Set only while a login through the page is under way. Polling clears it once the page was
    // visited, and sp_logout drops it unfinished.
    std::unique_ptr<sonder::LoginPage> login;
    sonder::Player player;
};

struct SpSearchResult {
    std::vector<Entry> rows;
};

struct SpPlaylistResult {
    std::vector<Entry> rows;
};

// One page of a collection. The rows may be fewer than total: from 250 tracks, offset 200 and
// limit 100 give 50 rows and a total of 250.
struct SpPlaylistTracks {
    std::vector<Entry> rows;
    std::string name;
    int total = 0;
};

namespace {

using tindral::sdk::or_empty;
using Phase = sonder::Player::Status::Phase;

/// Stands for an account's token. It opens nothing but the user's own folder.
constexpr std::string_view kLoginMark = "sonder-stand-in-login";

// Writes at most size bytes with the terminator included, so a buffer of 8 takes up to 7 bytes of
// text. A null buffer or a size of 0 means that the caller wants no text. The size is checked
// before the cast, as 0 minus 1 would wrap to a huge length.
void write_text(char* buffer, int size, std::string_view text) {
    if (buffer != nullptr && size > 0) {
        const std::string_view part =
            tindral::sdk::cut_utf8(text, static_cast<std::size_t>(size) - 1);
        *std::ranges::copy(part, buffer).out = '\0';
    }
}

/// Runs the body of a C function. What it throws becomes `failure` and a reason in `error`.
template <class Result, class Body>
Result attempt(Result failure, char* error, int error_size, Body body) noexcept {
    // Only what derives from std::exception is turned into a failure. The function is noexcept, so
    // any other thrown type would end the process instead of crossing into C.
    try {
        return body();
    } catch (const std::exception& reason) {
        write_text(error, error_size, reason.what());
        return failure;
    }
}

// Turns a returned error into a thrown one, so that bodies can nest calls and leave the reporting
// to attempt. It may therefore be called only inside a body that attempt runs.
template <class T>
T value_of(tindral::Expected<T, std::string> result) {
    if (!result) {
        throw std::runtime_error(result.error());
    }
    return *std::move(result);
}

// The login check for every use of the catalogue here. It throws when not connected, so it too
// belongs inside a body that attempt or make_handle runs.
sonder::Catalogue& catalogue_of(SpBridge* bridge) {
    if (!bridge->connected) {
        throw std::runtime_error("Not logged in");
    }
    return bridge->catalogue;
}

/// What `make` gives, as a handle that `free_handle` takes back.
template <class Make>
auto make_handle(char* error, int error_size, Make make) {
    using Handle = decltype(make());
    // The handle's type is whatever the lambda returns by value. The unique_ptr owns it until
    // release passes it to the C caller, who must give it back to the matching free function. A
    // throw yields null.
    return attempt<Handle*>(nullptr, error, error_size,
                            [&] { return std::make_unique<Handle>(make()).release(); });
}

// Deletes what make_unique allocated. Deleting null does nothing, so the null of a failed call may
// be passed here.
template <class Handle>
void free_handle(Handle* handle) {
    std::default_delete<Handle>()(handle);
}

// Clamps both ends to the rows that exist: of 10 rows, offset 8 and limit 5 give the last 2,
// offset 12 gives none, and offset -3 counts as 0. The limit is held to what remains after the
// offset, so the two are not added before they are checked and a huge limit cannot overflow.
std::vector<Entry> slice(const std::vector<Entry>& rows, int offset, int limit) {
    const auto first = rows.begin() + std::clamp<std::ptrdiff_t>(offset, 0, std::ssize(rows));
    return {first, first + std::clamp<std::ptrdiff_t>(limit, 0, rows.end() - first)};
}

// The total is taken from the whole collection and not from the slice, so that a caller can tell
// how many pages remain.
SpPlaylistTracks page_of(const sonder::Collection& collection, int offset, int limit) {
    return {slice(collection.tracks, offset, limit), collection.name,
            static_cast<int>(collection.tracks.size())};
}

template <class Handle>
int row_count(const Handle* handle) {
    return static_cast<int>(handle->rows.size());
}

// Null stands both for a row out of range and for an empty text. Any other pointer leads into the
// handle's own string, so it is valid only until the handle is freed.
template <class Handle>
const char* cell(const Handle* handle, int row, std::string Entry::*column) {
    if (row < 0 || row >= row_count(handle) || (handle->rows[row].*column).empty()) {
        return nullptr;
    }
    return (handle->rows[row].*column).c_str();
}

// A row out of range reads as 0, which a caller cannot tell from a stored 0.
template <class Handle>
int cell(const Handle* handle, int row, int Entry::*column) {
    return row >= 0 && row < row_count(handle) ? handle->rows[row].*column : 0;
}

/// Artwork is named by a web address, which a file does not have.
constexpr const char* kNoArtwork = nullptr;

}  // namespace

// ---- The bridge and its login ------------------------------------------------------------------

SpBridge* sp_bridge_create(char* error, int error_size) {
    // Built in place and not by make_handle, which would have to move a finished bridge into its
    // allocation.
    return attempt<SpBridge*>(nullptr, error, error_size,
                              [] { return std::make_unique<SpBridge>().release(); });
}

void sp_bridge_destroy(SpBridge* bridge) {
    free_handle(bridge);
}

int sp_connection_state(SpBridge* bridge) {
    return bridge->connected ? SP_CONNECTED : SP_DISCONNECTED;
}

// Accepts only the mark that sp_auth_poll_oauth hands out. A login in progress through the page is
// left as it is, and a refusal does not end an existing connection.
int sp_auth_login_with_credentials(SpBridge* bridge, const char* credentials, char* error,
                                   int error_size) {
    if (or_empty(credentials) != kLoginMark) {
        write_text(error, error_size, "The saved login is not one of this bridge");
        return SP_FAILED;
    }
    bridge->connected = true;
    return SP_OK;
}

int sp_auth_start_oauth(SpBridge* bridge, int port, char* url, int url_size, char* error,
                        int error_size) {
    return attempt(SP_FAILED, error, error_size, [&] {
        const std::scoped_lock lock(bridge->login_mutex);
        // The old page is destroyed before the new one opens, so that both are not there at once
        // on the same port. If opening fails, login stays null and the next poll says that no
        // login is in progress.
        bridge->login.reset();
        bridge->login = value_of(sonder::LoginPage::open(port));
        write_text(url, url_size, sonder::LoginPage::url(port));
        return SP_OK;
    });
}

// To be called repeatedly after sp_auth_start_oauth. It answers SP_OAUTH_WAITING until the page
// was visited and SP_OAUTH_DONE once; that answer clears the login, so a further poll gives
// SP_OAUTH_FAILED.
int sp_auth_poll_oauth(SpBridge* bridge, char* credentials, int credentials_size, char* error,
                       int error_size) {
    const std::scoped_lock lock(bridge->login_mutex);
    if (!bridge->login) {
        write_text(error, error_size, "No login is in progress");
        return SP_OAUTH_FAILED;
    }
    if (!bridge->login->visited()) {
        return SP_OAUTH_WAITING;
    }
    bridge->login.reset();
    bridge->connected = true;
    // The caller can keep this text and pass it to sp_auth_login_with_credentials in a later
    // session.
    write_text(credentials, credentials_size, kLoginMark);
    return SP_OAUTH_DONE;
}

void sp_logout(SpBridge* bridge) {
    const std::scoped_lock lock(bridge->login_mutex);
    // Without this, a page visited after the logout would let the next poll connect the bridge
    // again.
    bridge->login.reset();
    // Cleared before the player stops, so that a track requested from here on is refused by
    // catalogue_of.
    bridge->connected = false;
    bridge->player.stop();
}

// ---- Playback ----------------------------------------------------------------------------------

void sp_set_audio_callback(SpBridge* bridge, SpAudioFn callback, void* user) {
    bridge->player.set_audio_callback(callback, user);
}

void sp_set_state_callback(SpBridge* bridge, SpStateFn callback, void* user) {
    bridge->player.set_state_callback(callback, user);
}

int sp_play_track(SpBridge* bridge, const char* uri, char* error, int error_size) {
    return attempt(SP_FAILED, error, error_size, [&] {
        // The login check and the opening of the track both come before play is called. If either
        // fails, the player is not touched and the reason goes to the caller.
        bridge->player.play(value_of(catalogue_of(bridge).open_track(or_empty(uri))));
        return SP_OK;
    });
}

// This and the controls below go straight to the player: they need no login and report no error.
void sp_pause(SpBridge* bridge) {
    bridge->player.pause();
}

void sp_resume(SpBridge* bridge) {
    bridge->player.resume();
}

void sp_stop(SpBridge* bridge) {
    bridge->player.stop();
}

void sp_seek(SpBridge* bridge, int position_ms) {
    bridge->player.seek(position_ms);
}

void sp_set_volume(SpBridge* bridge, float volume) {
    bridge->player.set_volume(volume);
}

int sp_position_ms(SpBridge* bridge) {
    // There is no error buffer to fill, so write_text does nothing and a failure shows only as
    // position 0.
    return attempt(0, nullptr, 0, [&] { return bridge->player.status().position_ms; });
}

int sp_get_playback_snapshot(SpBridge* bridge, SpPlaybackSnapshot* snapshot) {
    return attempt(SP_FAILED, nullptr, 0, [&] {
        // All fields come from one status call, as the track or phase could change between
        // several. At most one of playing, paused and track_ended is true, and in any other phase
        // all three are false.
        const sonder::Player::Status status = bridge->player.status();
        *snapshot = {.serial = status.serial,
                     .playing = status.phase == Phase::Playing,
                     .paused = status.phase == Phase::Paused,
                     .track_ended = status.phase == Phase::Ended,
                     .position_ms = status.position_ms,
                     .duration_ms = status.track.duration_ms};
        // The texts are written after the assignment above, which replaces the whole struct and
        // would wipe them.
        write_text(snapshot->track_uri, SP_URI_SIZE, status.track.uri);
        write_text(snapshot->title, SP_TEXT_SIZE, status.track.name);
        write_text(snapshot->artist, SP_TEXT_SIZE, status.track.artist);
        write_text(snapshot->album, SP_TEXT_SIZE, status.track.album);
        return SP_OK;
    });
}

// ---- Search ------------------------------------------------------------------------------------

SpSearchResult* sp_search(SpBridge* bridge, const char* query, const char* type, int limit,
                          int offset, char* error, int error_size) {
    return make_handle(error, error_size, [&] {
        std::vector<Entry> rows = catalogue_of(bridge).search(or_empty(query));
        // Filtering comes before slicing, so offset and limit count rows of the wanted kind. If 12
        // of 30 matches are of that kind, offset 10 and limit 5 give 2 rows.
        std::erase_if(rows, [&](const Entry& row) { return row.kind != or_empty(type); });
        return SpSearchResult{slice(rows, offset, limit)};
    });
}

SpSearchResult* sp_search_library(SpBridge* bridge, const char* query, int limit, char* error,
                                  int error_size) {
    // Keeps matches of every kind in one list and starts from the first; only the limit applies.
    return make_handle(error, error_size, [&] {
        return SpSearchResult{slice(catalogue_of(bridge).search(or_empty(query)), 0, limit)};
    });
}

// Counts the rows kept after the limit, not all the matches.
int sp_search_result_count(const SpSearchResult* result) {
    return row_count(result);
}

const char* sp_search_result_kind(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::kind);
}

const char* sp_search_result_uri(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::uri);
}

const char* sp_search_result_name(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::name);
}

const char* sp_search_result_artist(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::artist);
}

const char* sp_search_result_album(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::album);
}

const char* sp_search_result_art_url(const SpSearchResult* /*result*/, int /*row*/) {
    return kNoArtwork;
}

int sp_search_result_duration_ms(const SpSearchResult* result, int row) {
    return cell(result, row, &Entry::duration_ms);
}

void sp_search_result_free(SpSearchResult* result) {
    free_handle(result);
}

// ---- The user's playlists -----------------------------------------------------------------------

SpPlaylistResult* sp_get_user_playlists(SpBridge* bridge, char* error, int error_size) {
    return make_handle(error, error_size,
                       [&] { return SpPlaylistResult{catalogue_of(bridge).playlists()}; });
}

int sp_playlist_result_count(const SpPlaylistResult* result) {
    return row_count(result);
}

const char* sp_playlist_result_uri(const SpPlaylistResult* result, int row) {
    return cell(result, row, &Entry::uri);
}

const char* sp_playlist_result_name(const SpPlaylistResult* result, int row) {
    return cell(result, row, &Entry::name);
}

const char* sp_playlist_result_art_url(const SpPlaylistResult* /*result*/, int /*row*/) {
    return kNoArtwork;
}

int sp_playlist_result_track_count(const SpPlaylistResult* result, int row) {
    return cell(result, row, &Entry::track_count);
}

void sp_playlist_result_free(SpPlaylistResult* result) {
    free_handle(result);
}

// ---- The tracks of a collection -----------------------------------------------------------------

SpPlaylistTracks* sp_get_playlist_tracks(SpBridge* bridge, const char* playlist_uri, char* error,
                                         int error_size) {
    return make_handle(error, error_size, [&] {
        // The largest limit asks for everything, as slice cuts it down to the rows that exist.
        // Count and total are therefore equal here.
        return page_of(value_of(catalogue_of(bridge).playlist(or_empty(playlist_uri))), 0,
                       INT32_MAX);
    });
}

SpPlaylistTracks* sp_get_liked_songs_page(SpBridge* bridge, int offset, int limit, char* error,
                                          int error_size) {
    return make_handle(error, error_size,
                       [&] { return page_of(catalogue_of(bridge).liked_songs(), offset, limit); });
}

int sp_playlist_tracks_total(const SpPlaylistTracks* tracks) {
    return tracks->total;
}

// Unlike the row texts, an empty name comes back as an empty string and not as null. The pointer
// lives as long as the handle.
const char* sp_playlist_tracks_name(const SpPlaylistTracks* tracks) {
    return tracks->name.c_str();
}

int sp_playlist_tracks_count(const SpPlaylistTracks* tracks) {
    return row_count(tracks);
}

const char* sp_playlist_tracks_uri(const SpPlaylistTracks* tracks, int row) {
    return cell(tracks, row, &Entry::uri);
}

const char* sp_playlist_tracks_track_name(const SpPlaylistTracks* tracks, int row) {
    return cell(tracks, row, &Entry::name);
}

const char* sp_playlist_tracks_artist(const SpPlaylistTracks* tracks, int row) {
    return cell(tracks, row, &Entry::artist);
}

const char* sp_playlist_tracks_art_url(const SpPlaylistTracks* /*tracks*/, int /*row*/) {
    return kNoArtwork;
}

int sp_playlist_tracks_duration_ms(const SpPlaylistTracks* tracks, int row) {
    return cell(tracks, row, &Entry::duration_ms);
}

// Ends the life of the name and of every row text that was read from this handle.
void sp_playlist_tracks_free(SpPlaylistTracks* tracks) {
    free_handle(tracks);
}
