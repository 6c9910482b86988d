#pragma once

#include <sonder.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/c_ptr.hpp"
#include "castway/resolve/stream_models.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

/// Plays Spotify tracks: owns the bridge, logs in, passes the bridge's sound on to a stream of the
/// host and keeps a record of what is playing.
///
/// Its operations belong to the frame thread, but for `bridge` and `is_connected`. Whoever uses
/// those from another thread must have ended before `shutdown`.
class SpotifyPlaybackBackend {
public:
    static constexpr const char* kVaultNamespace = "plugin/spotify";
    static constexpr const char* kVaultKey = "credentials";

    struct NowPlaying {
        bool playing = false;
        bool paused = false;
        bool third_flag = false;
        bool track_ended = false;
        std::int32_t position_ms = 0;
        std::int32_t duration_ms = 0;
        std::string track_uri;
        std::string title;
        std::string artist;
        std::string album;
        std::string artwork_url;
    };

    enum class OAuthStatus { NotStarted, Failed, Waiting, Succeeded };

    ~SpotifyPlaybackBackend() { shutdown(); }

    /// Logs in if the vault holds an earlier login. False when there can be no bridge. Call it
    /// once.
    bool init(const sdk::Host& host);
    /// Returns promptly, also while the host's stream is full.
    void shutdown();
    /// Once a frame: follows a browser login and playback, and tells the host what is playing.
    void tick();

    /// Null before `init` and after `shutdown`.
    SpBridge* bridge() const { return bridge_.get(); }

    bool is_connected() const { return connection_state() == SP_CONNECTED; }
    /// An SpConnectionState.
    int connection_state() const;
    /// Whether the state has changed since the last call.
    bool refresh_connection_state();

    /// Gives the address that the user must open. Either text may be null.
    bool start_oauth(std::string* url, std::string* error);
    OAuthStatus poll_oauth(std::string* credentials, std::string* error);
    bool oauth_in_progress() const { return oauth_in_progress_; }
    /// Also forgets the login in the vault.
    void logout();

    /// `error` may be null.
    bool play_track(const std::string& uri, std::string* error);
    void pause() { command(sp_pause); }
    void resume() { command(sp_resume); }
    void stop() { command(sp_stop); }
    void seek(int position_ms) { command(sp_seek, position_ms); }
    void set_volume(float volume) { command(sp_set_volume, volume); }

    /// Asks the bridge; `now_playing` is as old as the last `tick`.
    int position_ms() const { return bridge_ ? sp_position_ms(bridge()) : 0; }
    NowPlaying now_playing() const;
    /// Whether a track that we started is playing, paused or has just ended.
    bool has_active_playback() const;
    AudioPresentation build_audio_presentation() const;

private:
    template <class... Arguments>
    void command(void (*function)(SpBridge*, Arguments...), Arguments... arguments) {
        if (bridge_) {
            function(bridge(), arguments...);
        }
    }

    void open_audio_stream();
    void log_in_from_vault();
    void follow_oauth();
    void take_snapshot();
    void publish_changes();
    void forget_track();

    // The bridge calls these on its own threads.
    int audio_callback(const float* samples, int count);
    void state_callback(const SpPlaybackState* state);

    sdk::Host host_;
    std::atomic<std::uint32_t> audio_stream_ = 0;
    std::atomic<bool> closing_ = false;
    bool oauth_in_progress_ = false;
    bool track_started_ = false;
    std::uint64_t last_snapshot_serial_ = 0;
    int last_connection_state_ = SP_DISCONNECTED;

    mutable std::mutex mutex_;  ///< guards the next two; never held across a call
    NowPlaying now_playing_data_;
    bool now_playing_changed_ = false;

    CPtr<SpBridge, sp_bridge_destroy> bridge_;
};

}  // namespace tindral::plugin::castway
