// The session's way from a URL to playback, and the user's controls.
#include "castway/playback/stream_session.hpp"

#include <cinttypes>

#include "castway/playback/variant_choice.hpp"
#include "castway/resolve/yt_dlp_resolver.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using enum SessionState;

/// A quick server's stream starts within the frame. A slower one must not hold up the host, so
/// `tick` takes over.
constexpr std::chrono::milliseconds kOpenPatience{250};

const char* live_mark(bool is_live) {
    return is_live ? " [LIVE]" : "";
}

// Returns one of its arguments by reference, so both must outlive the result; a temporary would
// leave it dangling.
const std::string& either(const std::string& preferred, const std::string& fallback) {
    return !preferred.empty() ? preferred : fallback;
}

}  // namespace

StreamSession::StreamSession(const sdk::Host& host, YtDlpResolver* resolver,
                             std::uint64_t session_id, Clock now)
    : host_(host),
      resolver_(resolver),
      session_id_(session_id),
      now_(std::move(now)),
      player_(host) {}

// Takes effect with the next request; one already sent keeps the settings it was given.
void StreamSession::set_config(bool use_browser_cookies, const std::string& cookie_browser) {
    use_browser_cookies_ = use_browser_cookies;
    cookie_browser_ = cookie_browser;
}

void StreamSession::set_source_metadata(std::string source_name, std::string title,
                                        std::string subtitle, std::string artwork_url,
                                        std::string badge, std::string uri) {
    display_ = {.source_name = std::move(source_name),
                .title = std::move(title),
                .subtitle = std::move(subtitle),
                .artwork_url = std::move(artwork_url),
                .uri = std::move(uri),
                .badge = std::move(badge)};
}

// The cancelling comes first, because it goes by the old state and generation. If request 5 is
// under way, an empty URL raises the generation to 6 here, while for any other `send_request` does
// so.
void StreamSession::set_url(std::string url) {
    if (cancel_request() && url.empty()) {
        ++generation_;  // no new request will make the cancelled one's completion stale
    }
    player_.close();
    url_ = std::move(url);
    // `source_` still holds the former URL's result. This flag keeps it from being shown or chosen
    // from until the new one is resolved.
    source_is_for_url_ = false;
    selected_variant_.reset();
    reset_retry_state();
    host_.log_info(line("URL set: %s", url_.c_str()));
    resolve_url();
}

void StreamSession::stop() {
    if (cancel_request()) {
        ++generation_;  // its completion still comes, and must not wake the session
    }
    player_.close();
    reset_retry_state();
    // An idle session stays Idle, and a second stop logs nothing. An error does become Stopped.
    if (state_ != Idle && state_ != Stopped) {
        state_ = Stopped;
        host_.log_info(line("Stopped"));
    }
}

// Also works while a stream is opening or being refreshed. Then `state_` stays as it is and the
// wish is noted in the state that is to follow, which `finish_opening` or `on_resolve_complete`
// reads.
void StreamSession::pause() {
    if (playback_state() == Playing) {
        player_.pause();
        playback_state() = Paused;
    }
}

void StreamSession::resume() {
    if (playback_state() == Paused) {
        player_.play();
        playback_state() = Playing;
    }
}

void StreamSession::toggle_pause() {
    if (playback_state() == Playing) {
        pause();
    } else {
        // In states such as Idle or Error this does nothing, since `resume` acts only on Paused.
        resume();
    }
}

void StreamSession::set_volume(float volume) {
    volume_ = volume;
    player_.set_volume(volume);
}

void StreamSession::set_quality_policy(QualityPolicy policy) {
    if (policy == quality_policy_) {
        return;
    }
    host_.log_info(line("Quality policy changed: %s -> %s", quality_policy_name(quality_policy_),
                        quality_policy_name(policy)));
    // Stored even when nothing is reopened below, since the next `choose_variant` goes by it. That
    // is how a change made while resolving or refreshing takes effect.
    quality_policy_ = policy;
    if (state_ == Refreshing) {
        host_.log_info(line("Policy changed during refresh, will apply when refresh completes"));
    }
    const bool has_chosen =
        state_ == Opening || state_ == Playing || state_ == Paused || state_ == Stopped;
    if (!has_chosen || !source_is_for_url_ || source_.variants.empty()) {
        return;
    }
    const auto index = choose_variant();
    if (!index) {
        host_.log_warn(line("No playable variant for policy %s, keeping current",
                            quality_policy_name(policy)));
    } else if (index == selected_variant_) {
        host_.log_info(line("Same variant selected (%d), no reopen needed", *index));
    } else {
        // Asking `playback_state` also covers a pause made while the previous variant was still
        // opening.
        begin_playback(*index, playback_state() == Paused);
    }
}

void StreamSession::on_resolve_complete(const ResolvedMediaSource& source) {
    source_ = source;
    source_is_for_url_ = true;
    const StreamVariant* preferred = source_.variant(source_.default_variant_index);
    host_.log_info(line("Resolved: \"%s\" — %zu variants, default: %s%s", source_.title.c_str(),
                        source_.variants.size(), preferred ? preferred->label.c_str() : "none",
                        live_mark(source_.is_live)));

    selected_variant_ = choose_variant();
    if (selected_variant_) {
        reset_retry_state();
        // The old state is read here as an argument, before `begin_playback` overwrites it, so a
        // session that was paused before the refresh comes back paused.
        begin_playback(*selected_variant_, state_ == Refreshing && pre_refresh_state_ == Paused);
    } else if (state_ == Refreshing && is_playback_active()) {
        host_.log_warn(line("Refresh found no playable variant, keeping current playback"));
        // The old stream still plays, so a refresh that brought nothing usable only puts back the
        // state from before it, including a pause made meanwhile.
        state_ = pre_refresh_state_;
    } else {
        fail(StreamErrorCategory::ResolveFailed, "No playable variant found");
        host_.log_error(
            line("No playable variant found (%zu variants, all require dual-input or have no URL)",
                 source_.variants.size()));
    }
}

std::string StreamSession::variant_label() const {
    return selected_variant_ ? source_.variants[*selected_variant_].label : "";
}

MediaPresentationKind StreamSession::presentation_kind() const {
    return player_.has_video() ? MediaPresentationKind::Video : MediaPresentationKind::Audio;
}

AudioPresentation StreamSession::build_audio_presentation() const {
    // Its empty fields make the fallbacks below pass over a source that belongs to the former URL.
    // The title then comes from the display data or, failing that, is the URL itself.
    static const ResolvedMediaSource kUnresolved;
    const ResolvedMediaSource& source = source_is_for_url_ ? source_ : kUnresolved;
    const std::string& artwork_url = either(display_.artwork_url, source.thumbnail_url);
    return {.source_name = display_.source_name,
            .title = either(display_.title, either(source.title, url_)),
            .subtitle = either(display_.subtitle, source.channel),
            .artwork_url = artwork_url,
            .uri = either(display_.uri, either(source.webpage_url, url_)),
            .has_artwork = !artwork_url.empty(),
            .position_seconds = playback_position(),
            .duration_seconds = playback_duration(),
            .is_live = source.is_live,
            .badge = display_.badge};
}

void StreamSession::resolve_url() {
    if (url_.empty()) {
        state_ = Idle;
    } else if (resolver_ == nullptr) {
        state_ = Error;
        host_.log_error(line("No resolver available"));
    } else {
        send_request();
        state_ = Resolving;
        host_.log_info(line("Resolving (gen %" PRIu64 "): %s", generation_, url_.c_str()));
    }
}

void StreamSession::send_request() {
    // From here on `generation_` identifies the request under way, and `cancel_request` passes it
    // to the resolver. It must therefore not be raised again before that call.
    resolver_->resolve({url_, use_browser_cookies_, cookie_browser_}, session_id_, ++generation_);
}

// Returns whether a request was under way. The state and the generation are left alone, so the
// caller must see to it that a late completion counts as stale.
bool StreamSession::cancel_request() {
    const bool under_way = state_ == Resolving || state_ == Refreshing;
    if (under_way) {
        resolver_->cancel(session_id_, generation_);
    }
    return under_way;
}

// Besides choosing, this records in `quality_fell_back_` whether the policy could not be met as
// asked; without variants that record stays as it was. A warning and an index are independent, so
// either may come without the other.
std::optional<int> StreamSession::choose_variant() const {
    if (source_.variants.empty()) {
        return std::nullopt;
    }
    host_.log_info(line("Selecting variant for policy=%s (%zu candidates)",
                        quality_policy_name(quality_policy_), source_.variants.size()));
    const VariantChoice choice = select_variant_for_policy(source_, quality_policy_);
    quality_fell_back_ = !choice.warning.empty();
    if (!choice.warning.empty()) {
        // The text goes in as an argument, not as the pattern, so a percent sign in it is not
        // taken for a conversion.
        host_.log_warn(line("%s", choice.warning.c_str()));
    }
    if (choice.index) {
        host_.log_info(line("%s", choice.reason.c_str()));
    }
    return choice.index;
}

// The index must be valid for `source_`. It and both states are set before `finish_opening`, which
// relies on them. If the stream is not open when the patience runs out, the session stays in
// Opening.
void StreamSession::begin_playback(int variant_index, bool start_paused) {
    selected_variant_ = variant_index;
    const StreamVariant& variant = source_.variants[variant_index];
    const MediaOpenRequest request = build_media_open_request(variant, source_.title);
    host_.log_info(line("Opening variant: %s (%dx%d) via %.80s", variant.label.c_str(),
                        variant.width, variant.height, request.url.c_str()));
    state_ = Opening;
    state_once_open_ = start_paused ? Paused : Playing;
    player_.begin_open(request);
    finish_opening(kOpenPatience);
}

// Changes nothing while the opening is still under way, so it can be called again and again.
void StreamSession::finish_opening(std::chrono::milliseconds patience) {
    if (!player_.finish_open(patience)) {
        return;
    }
    const StreamVariant& variant = source_.variants[selected_variant_.value()];
    player_.play();
    // A finished opening may still have failed. Playing is the test, which is why even a stream
    // that is to start paused is played first.
    if (player_.state() != PlayerState::Playing) {
        player_.close();
        fail(StreamErrorCategory::PlaybackOpenFailed, "Failed to open media stream");
        host_.log_error(line("MediaPlayer open failed: %.80s", variant.playback_url().c_str()));
        return;
    }
    // This must come before `pause`, which acts only when `playback_state` gives Playing. In
    // Opening it would see the Paused noted in `state_once_open_` and leave the player running.
    state_ = Playing;
    const bool start_paused = state_once_open_ == Paused;
    if (start_paused) {
        pause();
    }
    host_.log_info(line("Playback started%s: \"%s\" [%s]%s", start_paused ? " (paused)" : "",
                        source_.title.c_str(), variant.label.c_str(), live_mark(variant.is_live)));
}

void StreamSession::fail(StreamErrorCategory category, const char* message) {
    state_ = Error;
    last_error_ = {category, message};
}

// Gives the state the user is aware of, by reference so that `pause` and `resume` can write to it.
// A pause during a refresh, for instance, sets `pre_refresh_state_` to Paused while `state_`
// remains Refreshing.
SessionState& StreamSession::playback_state() {
    switch (state_) {
        case Refreshing: return pre_refresh_state_;
        case Opening: return state_once_open_;
        default: return state_;
    }
}

// Takes a printf pattern, so the arguments must match it in type and strings must be passed with
// `c_str()`.
std::string StreamSession::line(const char* pattern, ...) const {
    std::va_list arguments;
    va_start(arguments, pattern);
    const std::string text = sdk::vformat(pattern, arguments);
    va_end(arguments);
    return "[session " + std::to_string(session_id_) + "] " + text;
}

}  // namespace tindral::plugin::castway
