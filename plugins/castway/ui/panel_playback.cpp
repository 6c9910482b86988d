/*
 * Turns a panel's play, transport and queue commands into calls on the shared Spotify bridge or
 * the panel's own stream session. Queue items start through play_current and play_queue_item,
 * which claims playback for the panel, switches the backend and opens a grace period; a pasted
 * address goes straight to the session. Changes to the queue pass through edit_queue, whose
 * revision tells the panels to rewrite their lists. The two per-frame checks poll the backends,
 * and an item's end takes the same path as the next button. The queries at the end choose their
 * source by which backend is active and which panel owns playback.
 */
#include "castway/ui/panel_playback.hpp"

#include <algorithm>
#include <utility>

#include "castway/ui/panel_texts.hpp"

namespace tindral::plugin::castway {
namespace {

// Counted in calls of auto_advance_check and not in time, so a change in how often that runs
// changes the length of the grace.
constexpr int kAdvanceGraceTicks = 180;
constexpr int kNoticeSeconds = 5;

// Stands in while no backend has anything to show. Dividing by 1000.0 keeps the fraction: 215500
// ms becomes 215.5 seconds.
AudioPresentation present(const QueueItem& item) {
    return {.source_name = search_provider_display_name(item.provider),
            .title = item.title,
            .subtitle = item.subtitle,
            .artwork_url = item.artwork_url,
            .uri = item.uri,
            .has_artwork = !item.artwork_url.empty(),
            .duration_seconds = item.duration_ms / 1000.0,
            .is_live = item.is_live,
            .badge = item.is_live ? "LIVE" : ""};
}

const char* spotify_status_text(const SpotifyPlaybackBackend& spotify) {
    const SpotifyPlaybackBackend::NowPlaying now = spotify.now_playing();
    // The connection is looked at only when no title is known; with a title, the text tells of
    // playing or paused even if the bridge is disconnected.
    if (now.title.empty()) {
        return spotify.is_connected() ? kIdleText : "Spotify disconnected";
    }
    return now.playing ? "Spotify playing" : "Spotify paused";
}

}  // namespace

QueueItem queue_item_from_browse_item(const BrowseItem& row) {
    return {row.provider,    row.id,          row.title,  row.subtitle,
            row.artwork_url, row.duration_ms, row.is_live};
}

bool is_web_address(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://") || text.starts_with("www.");
}

void tell_no_address(const sdk::Host& host, bool clipboard_empty) {
    host.notify("Castway",
                clipboard_empty ? "The clipboard is empty. Copy the address of a video or stream "
                                  "first."
                                : "The clipboard holds no web address. Copy one that begins with "
                                  "http:// or https://.",
                "warn", kNoticeSeconds, 0);
}

// ---- Starting and stopping ---------------------------------------------------------------------

void PanelPlayback::play_now(const QueueItem& item) {
    // With A and B upcoming, inserting X gives X, A, B; skipping to index 0 then makes X current
    // and leaves A and B waiting.
    edit_queue().insert(0, item);
    play_upcoming(0);
}

void PanelPlayback::play_url(const std::string& url) {
    switch_backend(ActiveBackend::Stream);
    // The stream that this replaces must not be taken for one that has ended, and the empty
    // metadata keeps its title and artwork from being shown for the new address.
    was_playing_ = false;
    session_.set_source_metadata("", "", "", "", "", "");
    session_.set_url(url);
}

void PanelPlayback::stop_stream() {
    // has_ended reports an end only if the stream was seen running, so clearing this keeps
    // auto_advance_check from starting the next item after a deliberate stop.
    was_playing_ = false;
    session_.stop();
}

void PanelPlayback::stop_all() {
    stop_stream();
    // Spotify is shared: if another panel has started something since, its playback is left alone.
    if (SpotifyPlaybackBackend* spotify = owned_spotify()) {
        spotify->stop();
    }
}

// Silences the backend being left, so that the two do not sound together. active_backend_ is
// assigned last because active_spotify() reads it to find out what was running.
void PanelPlayback::switch_backend(ActiveBackend backend) {
    if (backend == ActiveBackend::Spotify) {
        session_.stop();
    } else if (SpotifyPlaybackBackend* spotify = active_spotify()) {
        spotify->stop();
    }
    active_backend_ = backend;
}

void PanelPlayback::play_current() {
    if (const QueueItem* item = services_.queue.current()) {
        play_queue_item(*item);
    }
}

void PanelPlayback::play_queue_item(const QueueItem& item) {
    // The last panel to start a queue item owns playback. From here on owned_spotify() is null in
    // the others, so their play button and progress no longer act on this track.
    services_.playback_owner_panel = panel_;
    // Without a bridge even a Spotify item goes to the stream session.
    if (item.provider == SearchProviderKind::Spotify && services_.spotify) {
        switch_backend(ActiveBackend::Spotify);
        play_spotify_track(item.uri);
    } else {
        switch_backend(ActiveBackend::Stream);
        session_.set_source_metadata(search_provider_display_name(item.provider), item.title,
                                     item.subtitle, item.artwork_url, "", item.uri);
        session_.set_url(item.uri);
    }
    // What was seen of the previous item must not count for this one. The grace period then covers
    // the time the backend needs to come up, in which it may still look stopped or ended.
    was_playing_ = false;
    advance_grace_ticks_ = kAdvanceGraceTicks;
}

void PanelPlayback::play_spotify_track(const std::string& uri) {
    if (std::string error; !services_.spotify->play_track(uri, &error)) {
        services_.host.log_warn("Spotify playback failed: " + error);
    }
}

// ---- Transport ---------------------------------------------------------------------------------

void PanelPlayback::handle_play_pause() {
    SpotifyPlaybackBackend* spotify = owned_spotify();
    // When Spotify is not this panel's to control, the button pauses or resumes a loaded stream,
    // and with none loaded starts the queue's current item.
    if (spotify == nullptr) {
        session_holds_media() ? session_.toggle_pause() : play_current();
        return;
    }
    const SpotifyPlaybackBackend::NowPlaying now = spotify->now_playing();
    if (now.playing) {
        spotify->pause();
    } else if (now.track_uri.empty()) {
        // The order of these cases matters: with no track loaded there is nothing to resume, and a
        // track that has ended is played again instead of resumed.
        play_current();
    } else if (now.track_ended) {
        play_spotify_track(now.track_uri);
    } else {
        spotify->resume();
    }
}

void PanelPlayback::handle_next() {
    // Taken before the queue moves, as the playlist search needs the item that was playing, not
    // whatever is current after advance().
    const std::string uri = current_uri();
    edit_queue().advance() ? play_current() : play_neighbour_in_playlist(uri, Direction::Forward);
}

void PanelPlayback::handle_previous() {
    const std::string uri = current_uri();
    edit_queue().go_back() ? play_current() : play_neighbour_in_playlist(uri, Direction::Backward);
}

void PanelPlayback::handle_quality_cycle() {
    session_.cycle_quality();
    // A new quality reopens even a stream that was stopped to make way for Spotify.
    if (active_spotify() != nullptr) {
        session_.stop();
    }
}

void PanelPlayback::play_neighbour_in_playlist(const std::string& uri, Direction direction) {
    if (!browse_.in_children() || uri.empty()) {
        return;
    }
    const std::vector<BrowseItem>& rows = browse_.items();
    // Browse rows carry their id into the queue as the uri, which is why the two can be compared.
    // An item that came from elsewhere is not found, and playback stays where it is.
    const auto playing = std::ranges::find_if(
        rows, [&](const BrowseItem& row) { return row.id == uri && !row.is_container; });
    if (playing == rows.end()) {
        return;
    }
    const int step = static_cast<int>(direction);
    // Containers are stepped over and there is no wrapping. With a track, a container and a track,
    // forward from index 0 passes 1 and plays 2; backward from 0 gives -1 and ends at once.
    for (int index = static_cast<int>(playing - rows.begin()) + step;
         index >= 0 && index < std::ssize(rows); index += step) {
        if (!rows[index].is_container) {
            // Moves the browse list's selection along with playback.
            browse_.set_selection(index);
            const QueueItem item = queue_item_from_browse_item(rows[index]);
            if (direction == Direction::Forward) {
                play_now(item);
            } else {
                edit_queue().go_back_to(item);
                play_current();
            }
            return;
        }
    }
}

void PanelPlayback::handle_progress_seek(float fraction) {
    SpotifyPlaybackBackend* spotify = active_spotify();
    // The zero stands both for no Spotify and for an unknown length, so the test below also guards
    // the pointer. A fraction of 0.25 in a track of 200000 ms seeks to 50000.
    const int duration_ms = spotify != nullptr ? spotify->now_playing().duration_ms : 0;
    if (duration_ms > 0) {
        spotify->seek(static_cast<int>(duration_ms * std::clamp<double>(fraction, 0, 1)));
    }
}

bool PanelPlayback::seek_by(int delta_ms) {
    SpotifyPlaybackBackend* spotify = active_spotify();
    if (spotify == nullptr) {
        return false;
    }
    const int duration_ms = spotify->now_playing().duration_ms;
    // Held between the start and, where known, the end: from 5000, a step of -10000 gives 0; from
    // 195000 of 200000, a step of 10000 gives 200000.
    const int target = std::max(0, spotify->position_ms() + delta_ms);
    spotify->seek(duration_ms > 0 ? std::min(target, duration_ms) : target);
    return true;
}

// ---- The queue ---------------------------------------------------------------------------------

MediaQueue& PanelPlayback::edit_queue() {
    // Raised on each call, even if the edit then changes nothing, which costs one needless
    // rewrite. An edit made past this method would leave the lists showing the old queue.
    ++services_.queue_revision;
    return services_.queue;
}

std::string PanelPlayback::current_uri() const {
    const QueueItem* item = services_.queue.current();
    return item != nullptr ? item->uri : "";
}

void PanelPlayback::enqueue(const QueueItem& item) {
    edit_queue().enqueue(item);
}

void PanelPlayback::play_upcoming(int index) {
    edit_queue().skip_to(index);
    play_current();
}

void PanelPlayback::remove_upcoming(int index) {
    edit_queue().remove(index);
}

void PanelPlayback::handle_repeat_cycle() {
    edit_queue().cycle_repeat_mode();
}

void PanelPlayback::handle_shuffle_toggle() {
    // The current setting is read from services_.queue directly, as reading needs no new revision.
    edit_queue().set_shuffle_enabled(!services_.queue.shuffle_enabled());
}

// ---- Following the backends --------------------------------------------------------------------

void PanelPlayback::follow_session() {
    // A session that is still resolving or opening does not count, so Spotify plays on until the
    // stream really holds media. Once switched, later calls find no active Spotify and stop
    // nothing.
    if (session_holds_media()) {
        switch_backend(ActiveBackend::Stream);
    }
}

void PanelPlayback::auto_advance_check() {
    if (!services_.queue.has_current()) {
        return;
    }
    // The grace ends at the first check that sees the item running, or runs down 180, 179 and so
    // on to 0. A stream that never ran leaves was_playing_ false, so its failure does not send the
    // queue on.
    if (advance_grace_ticks_ > 0) {
        was_playing_ = has_started();
        advance_grace_ticks_ = was_playing_ ? 0 : advance_grace_ticks_ - 1;
    } else if (has_ended()) {
        handle_next();
    }
}

bool PanelPlayback::has_started() const {
    const SpotifyPlaybackBackend* spotify = active_spotify();
    return spotify != nullptr ? spotify->now_playing().playing : session_is_running();
}

bool PanelPlayback::has_ended() {
    if (const SpotifyPlaybackBackend* spotify = active_spotify()) {
        return spotify->now_playing().track_ended;
    }
    if (session_is_starting()) {
        return false;  // a reload or another quality is not the item's end
    }
    const bool held = session_holds_media();
    // Reports the change from held to not held, once: checks that see held, held, gone, gone
    // return false, false, true, false. Paused counts as held, so a pause is no end. Because the
    // call updates was_playing_, calling it a second time in a frame would lose the result.
    return std::exchange(was_playing_, held) && !held;
}

SpotifyPlaybackBackend* PanelPlayback::active_spotify() const {
    return active_backend_ == ActiveBackend::Spotify ? services_.spotify.get() : nullptr;
}

// After another panel has taken over, this one may still have Spotify as its active backend, but
// it may no longer control it or present its track as its own.
SpotifyPlaybackBackend* PanelPlayback::owned_spotify() const {
    return services_.playback_owner_panel == panel_ ? active_spotify() : nullptr;
}

bool PanelPlayback::session_is_starting() const {
    return session_.state() == SessionState::Resolving || session_.state() == SessionState::Opening;
}

bool PanelPlayback::session_is_running() const {
    return session_.state() == SessionState::Playing ||
           session_.state() == SessionState::Refreshing;
}

bool PanelPlayback::session_holds_media() const {
    return session_is_running() || session_.state() == SessionState::Paused;
}

// ---- What is playing ---------------------------------------------------------------------------

AudioPresentation PanelPlayback::current_audio_presentation() const {
    if (const auto* spotify = owned_spotify();
        spotify != nullptr && spotify->has_active_playback()) {
        return spotify->build_audio_presentation();
    }
    // A failed session passes this test too, so its item stays on show beside the error.
    if (session_.state() != SessionState::Idle && session_.state() != SessionState::Stopped) {
        return session_.build_audio_presentation();
    }
    const QueueItem* item = services_.queue.current();
    return item != nullptr ? present(*item) : AudioPresentation();
}

double PanelPlayback::current_progress_seconds() const {
    const SpotifyPlaybackBackend* spotify = owned_spotify();
    return spotify != nullptr ? spotify->now_playing().position_ms / 1000.0
                              : session_.playback_position();
}

double PanelPlayback::current_duration_seconds() const {
    const SpotifyPlaybackBackend* spotify = owned_spotify();
    return spotify != nullptr ? spotify->now_playing().duration_ms / 1000.0
                              : session_.playback_duration();
}

std::string PanelPlayback::status_text() const {
    // Goes by the active backend and not by ownership, so the text can describe a track that
    // another panel started.
    if (const SpotifyPlaybackBackend* spotify = active_spotify()) {
        return spotify_status_text(*spotify);
    }
    return session_.state() == SessionState::Error
               ? error_text()
               : session_status_text(session_.state(), session_.source().is_live);
}

std::string PanelPlayback::error_text() const {
    if (session_.state() != SessionState::Error) {
        return "";
    }
    // A session without a resolver fails before there is an error to record.
    const std::string& message = session_.last_error().message;
    return message.empty() ? stream_error_user_label(StreamErrorCategory::ResolveToolMissing)
                           : message;
}

bool PanelPlayback::is_active() const {
    // While this panel owns Spotify, the stream session has no say here.
    if (const SpotifyPlaybackBackend* spotify = owned_spotify()) {
        return spotify->has_active_playback();
    }
    return session_is_starting() || session_holds_media();
}

}  // namespace tindral::plugin::castway
