#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "castway/playback/media_player.hpp"
#include "castway/resolve/resolve_models.hpp"
#include "sdk/host.hpp"

namespace tindral::plugin::castway {

class YtDlpResolver;

/// Plays one page URL for one panel: has it resolved, chooses a variant and drives the player. It
/// retries a failed resolution, and resolves again in the background before the addresses run out.
///
/// Everything runs on the frame thread. The owner drains the resolver and hands on the completions
/// that carry this session's id and its current generation.
class StreamSession {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    /// `resolver` is null when there is no yt-dlp; otherwise it must outlive the session's use.
    StreamSession(const sdk::Host& host, YtDlpResolver* resolver, std::uint64_t session_id,
                  Clock now = std::chrono::steady_clock::now);

    /// Takes effect with the next request.
    void set_config(bool use_browser_cookies, const std::string& cookie_browser);

    /// Texts that the presentation prefers to the resolved ones. They outlast `set_url`.
    void set_source_metadata(std::string source_name, std::string title, std::string subtitle,
                             std::string artwork_url, std::string badge, std::string uri);

    /// Drops what is playing. The new stream starts by itself once it is resolved.
    void set_url(std::string url);
    void stop();
    void pause();
    void resume();
    void toggle_pause();
    void set_volume(float volume);

    /// When that changes the variant, starts the new one from its beginning, also when stopped.
    void set_quality_policy(QualityPolicy policy);
    void cycle_quality() { set_quality_policy(cycle_quality_policy(quality_policy_)); }

    /// A refresh while there is playback to keep; otherwise starts over.
    void reload();
    /// Resolves the URL again while the old stream plays on.
    void request_refresh(RefreshTrigger trigger);

    void on_resolve_complete(const ResolvedMediaSource& source);
    void on_resolve_error(const ResolveError& error);
    void tick(double dt);

    std::uint64_t session_id() const { return session_id_; }
    std::uint64_t generation() const { return generation_; }
    SessionState state() const { return state_; }
    const std::string& url() const { return url_; }
    /// The last one resolved, which may be an earlier URL's.
    const ResolvedMediaSource& source() const { return source_; }
    /// The last failure, however long ago.
    const ResolveError& last_error() const { return last_error_; }
    float volume() const { return volume_; }
    QualityPolicy quality_policy() const { return quality_policy_; }
    /// Whether the stream that plays had none of the chosen quality, and plays at the automatic
    /// one.
    bool quality_fell_back() const { return quality_fell_back_; }
    std::string variant_label() const;
    /// -1 when no retry is waiting.
    double next_retry_seconds_remaining() const;

    const MediaFrame* current_frame() const { return player_.current_frame(); }
    std::uint64_t frame_serial() const { return player_.frame_serial(); }
    std::optional<double> next_frame_time() const { return player_.next_frame_time(); }
    double playback_position() const { return player_.position(); }
    double playback_duration() const { return player_.duration(); }
    MediaPresentationKind presentation_kind() const;
    AudioPresentation build_audio_presentation() const;

private:
    struct Retries {
        int count = 0;
        std::optional<TimePoint> next_at;
        std::chrono::duration<double> last_backoff{};
    };

    void resolve_url();
    void send_request();
    bool cancel_request();
    std::optional<int> choose_variant() const;
    void begin_playback(int variant_index, bool start_paused);
    void finish_opening(std::chrono::milliseconds patience);
    void fail(StreamErrorCategory category, const char* message);
    /// Playing or paused, as the user sees it: while refreshing or opening, the state to come.
    SessionState& playback_state();

    // Retries, refreshes and health checks.
    bool is_playback_active() const;
    void reset_retry_state();
    void schedule_retry(StreamErrorCategory category);
    void begin_refresh(RefreshTrigger trigger);
    void check_expiry_and_health(double dt);
    void start_due_retry();
    void advance_player(double dt);

    [[gnu::format(printf, 2, 3)]] std::string line(const char* pattern, ...) const;

    sdk::Host host_;
    YtDlpResolver* resolver_;
    std::uint64_t session_id_;
    Clock now_;

    SessionState state_ = SessionState::Idle;
    SessionState pre_refresh_state_ = SessionState::Idle;
    SessionState state_once_open_ = SessionState::Playing;
    std::string url_;
    std::uint64_t generation_ = 0;
    ResolvedMediaSource source_;
    bool source_is_for_url_ = false;
    std::optional<int> selected_variant_;
    mutable bool quality_fell_back_ = false;
    ResolveError last_error_;
    Retries retries_;
    double health_check_elapsed_ = 0;

    float volume_ = 1;
    QualityPolicy quality_policy_ = QualityPolicy::Auto;
    bool use_browser_cookies_ = false;
    std::string cookie_browser_;
    AudioPresentation display_;

    MediaPlayer player_;
};

}  // namespace tindral::plugin::castway
