/*
 * Couples a sonder bridge to the host: sound and state come in through callbacks on the bridge's
 * threads, while login and polling run on the frame thread. init creates the bridge, registers the
 * callbacks, opens the stream and tries a stored login; after that tick follows a browser login,
 * copies a snapshot and reports changes to the host. Both state_callback and take_snapshot write
 * now_playing_data_, so mutex_ guards it together with now_playing_changed_. shutdown must end the
 * callbacks before it closes the stream and clears host_, because audio_callback uses both.
 */
#include "castway/spotify/spotify_playback_backend.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <utility>

#include "castway/resolve/secrets.hpp"
#include "castway/spotify/bridge_text.hpp"
#include "sdk/callback.hpp"

namespace tindral::plugin::castway {
namespace {

// Tried in this order by start_oauth, whose error text repeats the range and must change with it.
constexpr std::array kOAuthPorts{5588, 5589, 5590, 5591};
constexpr std::chrono::milliseconds kFullStreamRetryDelay{1};
constexpr int kNoticeDurationMs = 5000;
constexpr const char* kSourceName = "Spotify";
constexpr const char* kNoBridge = "Bridge not initialized";

void give(std::string* out, std::string text) {
    if (out != nullptr) {
        *out = std::move(text);
    }
}

// A null leaves the former text in place; assigning a null pointer to a std::string would be
// undefined behaviour.
void take_unless_null(std::string& field, const char* text) {
    if (text != nullptr) {
        field = text;
    }
}

}  // namespace

bool SpotifyPlaybackBackend::init(const sdk::Host& host) {
    host_ = host;
    BridgeError error;
    bridge_.reset(sp_bridge_create(error.data(), error.size()));
    if (!bridge_) {
        host_.log_error("sonder init failed: " + error.text_or("unknown"));
        return false;
    }
    // Both callbacks carry this as their context, so the object must stay at its address until
    // shutdown has destroyed the bridge.
    sp_set_audio_callback(bridge(), sdk::method<&SpotifyPlaybackBackend::audio_callback>, this);
    sp_set_state_callback(bridge(), sdk::method<&SpotifyPlaybackBackend::state_callback>, this);
    open_audio_stream();
    log_in_from_vault();
    return true;
}

// Failing to open a stream does not fail init: audio_stream_ stays 0, audio_callback then discards
// the samples and publish_changes sends nothing.
void SpotifyPlaybackBackend::open_audio_stream() {
    audio_stream_ = host_.audio_out_open(TINDRAL_AUDIO_MEDIA);
    if (audio_stream_ != 0) {
        host_.audio_out_start(audio_stream_.load());
    }
}

void SpotifyPlaybackBackend::log_in_from_vault() {
    const std::string credentials = secrets::load(host_, kVaultNamespace, kVaultKey).value;
    if (credentials.empty()) {
        return;
    }
    BridgeError error;
    if (sp_auth_login_with_credentials(bridge(), credentials.c_str(), error.data(), error.size()) ==
        SP_OK) {
        host_.log_info("Spotify auto-login successful");
        return;
    }
    host_.log_warn("Spotify cached credentials expired: " + error.text_or("unknown"));
    host_.notify(kSourceName,
                 "Cached credentials expired. Run castway.spotify_login to re-authenticate.",
                 "warn", kNoticeDurationMs, 0);
}

void SpotifyPlaybackBackend::shutdown() {
    // Set before the bridge is touched: audio_callback may be waiting on a full stream, and this
    // flag is what ends its loop.
    closing_ = true;
    stop();
    // The bridge goes first, so that no callback is left to write to a stream that is closed.
    bridge_.reset();
    // Swapping in 0 leaves a second call nothing to close, as when the destructor follows an
    // explicit shutdown.
    if (const std::uint32_t stream = audio_stream_.exchange(0); stream != 0) {
        host_.audio_out_stop(stream);
        host_.audio_out_close(stream);
    }
    forget_track();
    host_ = {};
}

void SpotifyPlaybackBackend::tick() {
    if (bridge_) {
        follow_oauth();
        take_snapshot();
        publish_changes();
    }
}

// ---- Login -------------------------------------------------------------------------------------

int SpotifyPlaybackBackend::connection_state() const {
    return bridge_ ? sp_connection_state(bridge()) : SP_DISCONNECTED;
}

// The first call compares with SP_DISCONNECTED, so a login made during init shows up as a change.
bool SpotifyPlaybackBackend::refresh_connection_state() {
    const int state = connection_state();
    return std::exchange(last_connection_state_, state) != state;
}

bool SpotifyPlaybackBackend::start_oauth(std::string* url, std::string* error) {
    if (!bridge_) {
        give(error, kNoBridge);
        return false;
    }
    for (const int port : kOAuthPorts) {
        BridgeText<2048> address;
        BridgeError ignored;
        if (sp_auth_start_oauth(bridge(), port, address.data(), address.size(), ignored.data(),
                                ignored.size()) == SP_OK) {
            give(url, address.text());
            oauth_in_progress_ = true;
            return true;
        }
    }
    give(error, "All OAuth ports (5588-5591) are in use");
    return false;
}

SpotifyPlaybackBackend::OAuthStatus SpotifyPlaybackBackend::poll_oauth(std::string* credentials,
                                                                       std::string* error) {
    if (!bridge_ || !oauth_in_progress_) {
        return OAuthStatus::NotStarted;
    }
    BridgeText<4096> secret;
    BridgeError reason;
    const int status =
        sp_auth_poll_oauth(bridge(), secret.data(), secret.size(), reason.data(), reason.size());
    if (status == SP_OAUTH_WAITING) {
        return OAuthStatus::Waiting;
    }
    // Any status but waiting ends the login, so its outcome is given once and the next poll
    // returns NotStarted.
    oauth_in_progress_ = false;
    if (status == SP_OAUTH_DONE) {
        give(credentials, secret.text());
        return OAuthStatus::Succeeded;
    }
    give(error, reason.text_or("OAuth failed"));
    return OAuthStatus::Failed;
}

void SpotifyPlaybackBackend::follow_oauth() {
    std::string credentials;
    std::string error;
    const OAuthStatus status = poll_oauth(&credentials, &error);
    if (status == OAuthStatus::Failed) {
        host_.log_error("Spotify OAuth failed: " + error);
        host_.notify(kSourceName, "Login failed: " + error, "error", kNoticeDurationMs, 0);
    } else if (status == OAuthStatus::Succeeded) {
        if (!credentials.empty() &&
            host_.vault_store(kVaultNamespace, kVaultKey, credentials) == TINDRAL_VAULT_OK) {
            host_.log_info("Spotify OAuth login successful — credentials saved");
        } else {
            host_.log_warn("Spotify OAuth login successful — credentials not saved: " +
                           secrets::last_error(host_));
        }
    }
}

void SpotifyPlaybackBackend::logout() {
    if (!bridge_) {
        return;
    }
    sp_logout(bridge());
    forget_track();
    oauth_in_progress_ = false;
    last_connection_state_ = SP_DISCONNECTED;
    // Without this the next init would try to log in with the old credentials.
    host_.vault_delete(kVaultNamespace, kVaultKey);
    host_.log_info("Spotify logged out and credentials cleared");
}

// ---- Playback ----------------------------------------------------------------------------------

bool SpotifyPlaybackBackend::play_track(const std::string& uri, std::string* error) {
    if (!bridge_) {
        give(error, kNoBridge);
        return false;
    }
    BridgeError reason;
    if (sp_play_track(bridge(), uri.c_str(), reason.data(), reason.size()) != SP_OK) {
        give(error, reason.text_or("Failed to play track"));
        return false;
    }
    track_started_ = true;
    return true;
}

SpotifyPlaybackBackend::NowPlaying SpotifyPlaybackBackend::now_playing() const {
    // The copy lets callers read the texts while the bridge's thread goes on writing the record.
    const std::lock_guard lock(mutex_);
    return now_playing_data_;
}

bool SpotifyPlaybackBackend::has_active_playback() const {
    const std::lock_guard lock(mutex_);
    // track_started_ leaves out playback that play_track did not start. A track that is not
    // playing still counts as long as its URI is in the record.
    return track_started_ && (now_playing_data_.playing || !now_playing_data_.track_uri.empty());
}

AudioPresentation SpotifyPlaybackBackend::build_audio_presentation() const {
    const NowPlaying now = now_playing();
    return {.source_name = kSourceName,
            .title = now.title,
            .subtitle = now.artist,
            .artwork_url = now.artwork_url,
            .uri = now.track_uri,
            .has_artwork = !now.artwork_url.empty(),
            .position_seconds = now.position_ms / 1000.0,
            .duration_seconds = now.duration_ms / 1000.0,
            .badge = "TRACK"};
}

void SpotifyPlaybackBackend::take_snapshot() {
    SpPlaybackSnapshot snapshot{};
    if (sp_get_playback_snapshot(bridge(), &snapshot) != SP_OK) {
        return;
    }
    const std::lock_guard lock(mutex_);
    NowPlaying& now = now_playing_data_;
    now.playing = snapshot.playing != 0;
    now.paused = snapshot.paused != 0;
    now.third_flag = snapshot.buffering != 0;
    now.track_ended = snapshot.track_ended != 0;
    now.position_ms = snapshot.position_ms;
    // Flags and position are taken at each tick, but only a new serial has the texts copied and
    // marks a change to publish. With serials 7, 7 and 8, the second leaves the texts alone and
    // the third replaces them.
    if (std::exchange(last_snapshot_serial_, snapshot.serial) != snapshot.serial) {
        now.duration_ms = snapshot.duration_ms;
        now.track_uri = field_text(snapshot.track_uri);
        now.title = field_text(snapshot.title);
        now.artist = field_text(snapshot.artist);
        now.album = field_text(snapshot.album);
        now.artwork_url = field_text(snapshot.artwork_url);
        now_playing_changed_ = true;
    }
}

void SpotifyPlaybackBackend::publish_changes() {
    std::unique_lock lock(mutex_);
    if (!std::exchange(now_playing_changed_, false) || audio_stream_ == 0) {
        return;
    }
    const NowPlaying now = now_playing_data_;
    // Released before the host is called, so that state_callback need not wait for it. A change
    // that comes in from here on sets the flag again and goes out with a later tick.
    lock.unlock();
    host_.media_session_update(audio_stream_.load(), now.title, now.artist, kSourceName,
                               now.playing, now.duration_ms / 1000.0, now.position_ms / 1000.0,
                               /*can_pause=*/1, /*can_seek=*/1, /*can_next=*/0, /*can_previous=*/0);
}

void SpotifyPlaybackBackend::forget_track() {
    track_started_ = false;
    // Makes the next snapshot with a serial other than 0 count as new, even if it is the same
    // track.
    last_snapshot_serial_ = 0;
    const std::lock_guard lock(mutex_);
    now_playing_data_ = {};
    // Has the next publish_changes send the emptied record, if there is a stream.
    now_playing_changed_ = true;
}

/// Blocks while the host's stream is full, which holds the bridge's decoding back.
int SpotifyPlaybackBackend::audio_callback(const float* samples, int count) {
    const std::uint32_t stream = audio_stream_;
    // Reporting all samples as taken discards them, so without a stream nothing waits here.
    if (stream == 0 || !host_.has(&TindralHostApi::audio_out_write)) {
        return count;
    }
    int written = 0;
    while (written < count && !closing_) {
        // A partial write moves on by what was taken: of 1024 samples with 600 accepted, the next
        // try offers the remaining 424. A negative result counts as 0 and cannot move the position
        // back.
        written += std::max(0, host_.audio_out_write(stream, samples + written, count - written));
        if (written < count) {
            std::this_thread::sleep_for(kFullStreamRetryDelay);
        }
    }
    return written;
}

void SpotifyPlaybackBackend::state_callback(const SpPlaybackState* state) {
    if (state == nullptr) {
        return;
    }
    const std::lock_guard lock(mutex_);
    NowPlaying& now = now_playing_data_;
    now.playing = state->playing != 0;
    now.position_ms = state->position_ms;
    now.duration_ms = state->duration_ms;
    // paused, third_flag and track_ended are not touched here and stay as the last snapshot left
    // them.
    take_unless_null(now.track_uri, state->track_uri);
    take_unless_null(now.title, state->title);
    take_unless_null(now.artist, state->artist);
    take_unless_null(now.album, state->album);
    take_unless_null(now.artwork_url, state->artwork_url);
    now_playing_changed_ = true;
}

}  // namespace tindral::plugin::castway
