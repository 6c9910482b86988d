#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "castway/browse/browse_state.hpp"
#include "castway/playback/stream_session.hpp"
#include "castway/ui/player_services.hpp"

namespace tindral::plugin::castway {

enum class ActiveBackend : std::uint8_t { None, Stream, Spotify };

QueueItem queue_item_from_browse_item(const BrowseItem& row);

/// Whether a pasted text is taken for an address to play.
bool is_web_address(std::string_view text);
/// A notice that the clipboard gave no address to open, and what to do.
void tell_no_address(const sdk::Host& host, bool clipboard_empty);

/// What one panel plays, and through which backend: Spotify's tracks through the shared bridge and
/// all else through the panel's own stream session. It moves through the shared queue and, where
/// that ends, through the playlist that the panel has open.
class PanelPlayback {
public:
    PanelPlayback(PlayerServices& services, int panel, StreamSession& session, BrowseState& browse)
        : services_(services), panel_(panel), session_(session), browse_(browse) {}

    /// Plays it in place of the current item; what was upcoming stays so.
    void play_now(const QueueItem& item);
    /// Plays an address that is no item of the queue. The queue goes on when it has ended.
    void play_url(const std::string& url);
    /// Stops the stream session, without the queue going on.
    void stop_stream();
    /// For a panel that is going. Spotify and yt-dlp would go on with nothing left to control them.
    void stop_all();

    void handle_play_pause();
    void handle_next();
    void handle_previous();
    void handle_quality_cycle();

    // Streams cannot seek; the bool tells whether Spotify is the backend.
    void handle_progress_seek(float fraction);
    bool seek_by(int delta_ms);

    void enqueue(const QueueItem& item);
    void play_upcoming(int index);
    void remove_upcoming(int index);
    void handle_repeat_cycle();
    void handle_shuffle_toggle();

    /// Once a frame: a stream that was started from outside, as by a reload, takes over.
    void follow_session();
    /// Once a frame, for one panel only: starts the next item when the current one has ended.
    void auto_advance_check();

    AudioPresentation current_audio_presentation() const;
    double current_progress_seconds() const;
    double current_duration_seconds() const;
    /// The backend's state, in a few words.
    std::string status_text() const;
    /// Why the stream session has failed; empty when it has not.
    std::string error_text() const;
    /// Whether the picture may change from frame to frame.
    bool is_active() const;

private:
    enum class Direction { Backward = -1, Forward = 1 };

    /// Null unless it is this panel's backend.
    SpotifyPlaybackBackend* active_spotify() const;
    /// Likewise, and no other panel has started anything since.
    SpotifyPlaybackBackend* owned_spotify() const;
    bool session_is_starting() const;
    bool session_is_running() const;
    bool session_holds_media() const;
    bool has_started() const;
    bool has_ended();

    MediaQueue& edit_queue();
    void switch_backend(ActiveBackend backend);
    void play_current();
    void play_queue_item(const QueueItem& item);
    void play_spotify_track(const std::string& uri);
    void play_neighbour_in_playlist(const std::string& uri, Direction direction);
    std::string current_uri() const;

    PlayerServices& services_;
    int panel_;
    StreamSession& session_;
    BrowseState& browse_;
    ActiveBackend active_backend_ = ActiveBackend::None;
    bool was_playing_ = false;     ///< the stream has been seen running, so stopping is its end
    int advance_grace_ticks_ = 0;  ///< checks left in which a new item may still be coming up
};

}  // namespace tindral::plugin::castway
