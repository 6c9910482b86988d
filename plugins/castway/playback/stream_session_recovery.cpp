// What a session does by itself as time passes: retries, refreshes and health checks.
#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "castway/playback/stream_session.hpp"

namespace tindral::plugin::castway {
namespace {

using enum SessionState;
using Seconds = std::chrono::duration<double>;

// Only schedule_retry enforces this limit. deserves_retry judges the category and knows nothing of
// the limit.
constexpr int kMaxRetries = 5;
constexpr Seconds kBackoffBaseSeconds{2};
constexpr Seconds kBackoffMaxSeconds{60};
constexpr double kHealthCheckIntervalSeconds = 5;
/// After a stall of the host, the picture does not leap ahead.
constexpr double kMaxPlayerStep = 0.05;

// `retries_so_far` is the count before the attempt in question. A demand for authentication
// therefore gets one more try only when no retry has been counted yet.
bool deserves_retry(StreamErrorCategory category, int retries_so_far) {
    switch (category) {
        case StreamErrorCategory::ResolveFailed:
        case StreamErrorCategory::RateLimited:
        case StreamErrorCategory::Network:
        case StreamErrorCategory::ExpiredStream:
        case StreamErrorCategory::PlaybackOpenFailed: return true;
        case StreamErrorCategory::AuthenticationRequired: return retries_so_far == 0;
        default: return false;
    }
}

// `retry` counts from 1, so the waits are 4, 8, 16 and 32 seconds, and the fifth is cut from 64 to
// 60.
Seconds compute_backoff_delay(int retry) {
    return std::min(kBackoffBaseSeconds * std::exp2(retry), kBackoffMaxSeconds);
}

}  // namespace

// Each step reads `state_` afresh, so the order matters. A refresh begun by the health check turns
// the state to Refreshing, which skips the retry step but still lets the old stream advance in the
// same tick.
void StreamSession::tick(double dt) {
    if (state_ == Opening) {
        finish_opening({});
    }
    if (state_ == Playing || state_ == Paused) {
        check_expiry_and_health(dt);
    }
    // Error belongs here because a failed first resolution leaves the session there with its retry
    // waiting. In Stopped a waiting retry is not started.
    if (state_ == Playing || state_ == Paused || state_ == Error) {
        start_due_retry();
    }
    if ((state_ == Playing || state_ == Refreshing) && player_.is_open()) {
        advance_player(dt);
    }
}

void StreamSession::reload() {
    if (url_.empty()) {
        return;
    }
    if (state_ == Playing || state_ == Paused) {
        host_.log_info(line("Reload requested (background refresh)"));
        request_refresh(RefreshTrigger::Manual);
    } else {
        host_.log_info(line("Reload requested (destructive)"));
        // set_url takes its string by value, so handing it the member itself is fine.
        set_url(url_);
    }
}

void StreamSession::request_refresh(RefreshTrigger trigger) {
    if (trigger == RefreshTrigger::Manual) {
        // A manual request gets the full number of retries again, and drops a retry that was
        // waiting, so the two do not follow one another.
        reset_retry_state();
    }
    begin_refresh(trigger);
}

void StreamSession::on_resolve_error(const ResolveError& error) {
    last_error_ = error;
    host_.log_error(line("Resolve error (%s): %s", stream_error_category_name(error.category),
                         error.message.c_str()));
    if (!error.stderr_excerpt.empty()) {
        host_.log_warn(line("stderr: %.200s", error.stderr_excerpt.c_str()));
    }

    // Must be worked out before `state_` changes. The check for Refreshing is needed because
    // `pre_refresh_state_` keeps its value after a refresh is over.
    const bool plays_on = state_ == Refreshing && is_playback_active();
    state_ = plays_on ? pre_refresh_state_ : Error;
    if (plays_on) {
        host_.log_warn(line("Refresh failed but playback still active, reverting to %s",
                            session_state_name(state_)));
    }
    // The resolver knows whether trying again can change the answer.
    if (error.retryable && deserves_retry(error.category, retries_.count)) {
        // Also reached while the old stream plays on, which it does until the retry is due. With
        // the retries used up, schedule_retry only logs.
        schedule_retry(error.category);
    } else if (!plays_on) {
        host_.log_info(line("Error is not retryable or max retries reached (%d/%d)", retries_.count,
                            kMaxRetries));
    }
}

double StreamSession::next_retry_seconds_remaining() const {
    // A retry that is due but not yet picked up by tick gives 0, which keeps it apart from the -1
    // for none.
    return retries_.next_at ? std::max(Seconds(*retries_.next_at - now_()).count(), 0.0) : -1;
}

// Relies on `pre_refresh_state_`, so the answer means something only once begin_refresh has
// recorded the state it leaves.
bool StreamSession::is_playback_active() const {
    return player_.state() != PlayerState::Stopped &&
           (pre_refresh_state_ == Playing || pre_refresh_state_ == Paused);
}

void StreamSession::reset_retry_state() {
    retries_ = {};
    health_check_elapsed_ = 0;
}

void StreamSession::schedule_retry(StreamErrorCategory category) {
    if (retries_.count >= kMaxRetries) {
        host_.log_info(
            line("Retries exhausted (%d/%d), not scheduling another", retries_.count, kMaxRetries));
        return;
    }
    retries_.last_backoff = compute_backoff_delay(++retries_.count);
    // A time point of the steady clock does not accept fractional seconds implicitly, hence the
    // rounding down to whole milliseconds.
    retries_.next_at =
        now_() + std::chrono::floor<std::chrono::milliseconds>(retries_.last_backoff);
    host_.log_info(line("Scheduling retry %d/%d in %.1fs (error: %s)", retries_.count, kMaxRetries,
                        retries_.last_backoff.count(), stream_error_category_name(category)));
}

void StreamSession::begin_refresh(RefreshTrigger trigger) {
    // One request at a time: while one is being resolved or its stream is opening, another trigger
    // is dropped, not queued.
    if (url_.empty() || resolver_ == nullptr || state_ == Resolving || state_ == Opening ||
        state_ == Refreshing) {
        return;
    }
    // Recorded before `state_` is overwritten, as on_resolve_error goes back to it, and before the
    // log line below, which reads it through is_playback_active.
    pre_refresh_state_ = state_;
    host_.log_info(
        line("Refresh triggered (reason=%s, retry=%d/%d, backoff=%.1fs, playback_active=%s)",
             refresh_trigger_name(trigger), retries_.count, kMaxRetries,
             retries_.last_backoff.count(), is_playback_active() ? "yes" : "no"));
    send_request();
    state_ = Refreshing;
    host_.log_info(line("Refreshing (gen %" PRIu64 "): %s", generation_, url_.c_str()));
}

void StreamSession::check_expiry_and_health(double dt) {
    health_check_elapsed_ += dt;
    if (health_check_elapsed_ < kHealthCheckIntervalSeconds) {
        return;
    }
    health_check_elapsed_ = 0;
    // Once a retry has been counted, the next attempt is left to its backoff. Otherwise an expired
    // source would ask again every 5 seconds.
    if (retries_.count > 0) {
        return;
    }
    // A default time point stands for no known expiry; compared with the clock it would look long
    // past.
    if (source_.expires_at != TimePoint{} && source_.expires_at <= now_()) {
        host_.log_info(line("Soft expiry reached, triggering refresh"));
        begin_refresh(RefreshTrigger::Expiry);
    } else if (state_ == Playing && source_.is_live && player_.state() == PlayerState::Stopped) {
        host_.log_warn(line("Live playback stopped unexpectedly, triggering refresh"));
        begin_refresh(RefreshTrigger::PlaybackFailure);
    }
}

void StreamSession::start_due_retry() {
    if (retries_.next_at && *retries_.next_at <= now_()) {
        // Cleared first, so one due time starts one attempt at most. The count stays, so another
        // failure waits longer.
        retries_.next_at.reset();
        begin_refresh(RefreshTrigger::ResolveRetry);
    }
}

void StreamSession::advance_player(double dt) {
    player_.update(std::min(dt, kMaxPlayerStep));
    if (player_.state() != PlayerState::Stopped) {
        return;
    }
    // The state stays Refreshing, so a new stream can still take over. If the resolution fails
    // instead, the stopped player makes on_resolve_error choose Error.
    if (state_ == Refreshing) {
        host_.log_info(line("Playback ended during refresh, waiting for resolve"));
    } else if (const std::string& failure = player_.failure(); !failure.empty()) {
        // Cut off, for instance by a server that then refuses to go on: a failure, not the end.
        host_.log_error(line("Playback failed: %s", failure.c_str()));
        fail(StreamErrorCategory::Network, "Playback interrupted — the stream could not be read");
        // Network passes deserves_retry whatever the count, so it is not asked here; the limit
        // still holds inside schedule_retry.
        schedule_retry(StreamErrorCategory::Network);
    } else {
        state_ = Stopped;
        host_.log_info(line("Playback ended (end of stream)"));
    }
}

}  // namespace tindral::plugin::castway
