/*
 * Drives a StreamSession through resolving, opening, playing, refreshing and failing by handing it
 * resolve results directly. The clips come from a local web server whose answers can be held back,
 * and they are opened and played for real. Two kinds of time run side by side: `now` moves only in
 * pass() and governs retries and expiry, whereas opening and playing take real time and are waited
 * for with ticks of zero. The fixture sets an address first, so a case begins with a request
 * pending.
 */
#include "castway/playback/stream_session.hpp"

#include <gmock/gmock.h>

#include <atomic>

#include "castway/resolve/next_completion.hpp"
#include "support/clips.hpp"
#include "support/test_host.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;
using enum SessionState;
using Category = StreamErrorCategory;

/// The resolver's program never answers; the tests hand the session its outcomes themselves.
class Session : public testing::Test {
protected:
    Session() { session.set_url("page"); }
    // Lets held requests go before the members are destroyed, even when a case stopped early with
    // the server still silent.
    void TearDown() override { server_is_silent = false; }

    void serve(const httplib::Request& request, httplib::Response& answer) const {
        std::ignore = test::wait_until([&] { return !server_is_silent; });
        test::serve_folder(dir.path())(request, answer);
    }

    SessionState state_once_open() {
        EXPECT_TRUE(test::wait_until([&] {
            session.tick(0);
            return session.state() != Opening;
        }));
        return session.state();
    }

    void start_playing() {
        test::make_clip(dir / "video.mp4", {2, 2});
        test::make_clip(dir / "sound.m4a", {0, 2});
        session.on_resolve_complete(source);
        ASSERT_EQ(state_once_open(), Playing);
    }

    void pass(std::chrono::duration<double> time) {
        now += std::chrono::round<std::chrono::milliseconds>(time);
        session.tick(time.count());
    }

    // The state alone would not show a stalled player; the position has to pass the point where it
    // stood at the call.
    bool plays_on() {
        const double from = session.playback_position();
        return host.run_until([&] {
            session.tick(0);
            return session.playback_position() > from;
        });
    }

    // The order matters: the server and the resolver use the folder, and the session uses the
    // host, the resolver and the clock, so the session has to be destroyed before all of these.
    test::TempDir dir;
    std::atomic<bool> server_is_silent = false;
    test::WebServer server{std::bind_front(&Session::serve, this)};
    test::TestHost host;
    YtDlpResolver resolver{test::write_script(dir / "yt-dlp", "sleep 600"), {}};
    StreamSession::TimePoint now{1h};
    StreamSession session{host.client("castway"), &resolver, 7, [this] { return now; }};
    ResolvedMediaSource source{
        .webpage_url = "canonical",
        .title = "Title",
        .channel = "Channel",
        .variants = {{.label = "sound", .url = server.url("/sound.m4a"), .audio_only = true},
                     {.label = "video", .url = server.url("/video.mp4"), .height = 720}},
        .expires_at = now + 1h};
};

TEST_F(Session, RetriesFiveTimesWithGrowingWaits) {
    // The wait doubles from 4 s and is capped at 60 s, where doubling would give 64. One
    // millisecond before its end nothing may happen yet.
    for (const auto wait : {4s, 8s, 16s, 32s, 60s}) {
        session.on_resolve_error({.category = Category::Network, .retryable = true});
        EXPECT_EQ(session.next_retry_seconds_remaining(), wait.count());
        pass(wait - 1ms);
        EXPECT_EQ(session.state(), Error);
        pass(1ms);
        EXPECT_EQ(session.state(), Refreshing);
    }
    session.on_resolve_error({.category = Category::Network, .retryable = true});
    pass(1h);
    EXPECT_EQ(session.state(), Error);
    // The first request and five retries make six; the sixth failure adds none, even an hour
    // later.
    EXPECT_EQ(session.generation(), 6U);
    EXPECT_TRUE(host.log.contains("[session 7] Retries exhausted (5/5)"));

    session.reload();
    EXPECT_EQ(session.state(), Resolving);
    session.on_resolve_error({.category = Category::Network, .retryable = true});
    pass(4s);
    start_playing();
}

TEST_F(Session, RetriesNothingThatTheResolverSaysCannotChange) {
    for (const Category category :
         {Category::Network, Category::ResolveFailed, Category::NotFound}) {
        session.reload();
        // The case above retries Network errors, so here the flag overrules the category. For an
        // unsupported address below it is the other way round.
        session.on_resolve_error({.category = category, .retryable = false});
        EXPECT_EQ(session.next_retry_seconds_remaining(), -1)
            << stream_error_category_name(category);
        EXPECT_EQ(session.state(), Error);
    }
}

TEST_F(Session, RetriesALoginOnceAndAnUnsupportedUrlNever) {
    session.on_resolve_error({.category = Category::UnsupportedUrl, .retryable = true});
    EXPECT_EQ(session.next_retry_seconds_remaining(), -1);

    session.reload();
    session.on_resolve_error({.category = Category::AuthenticationRequired, .retryable = true});
    pass(4s);
    ASSERT_EQ(session.state(), Refreshing);
    session.on_resolve_error({.category = Category::AuthenticationRequired, .retryable = true});
    EXPECT_EQ(session.next_retry_seconds_remaining(), -1);
}

TEST_F(Session, RefreshesAnExpiredSourceWhileItPlaysOn) {
    start_playing();
    // The source expires an hour after the start: at 59 minutes it is left alone, at exactly 60 it
    // is refreshed. Such a refresh is no retry, hence 0/5 in the log.
    pass(59min);
    EXPECT_EQ(session.state(), Playing);
    pass(1min);
    EXPECT_EQ(session.state(), Refreshing);
    EXPECT_TRUE(host.log.contains("(reason=expiry, retry=0/5, backoff=0.0s, playback_active=yes)"));
    EXPECT_TRUE(plays_on());

    // A failed refresh falls back to Playing, because the earlier media still runs, and the retry
    // waits its 4 s meanwhile.
    session.on_resolve_error({.category = Category::Network, .retryable = true});
    EXPECT_EQ(session.state(), Playing);
    // Hands the session 10 s without moving the clock, so the retry does not come due.
    session.tick(10);
    EXPECT_EQ(session.state(), Playing) << "a waiting retry suspends the health checks";
    pass(4s);
    EXPECT_EQ(session.state(), Refreshing);

    session.on_resolve_complete({.title = "nothing playable"});
    EXPECT_EQ(session.state(), Playing);
    EXPECT_TRUE(plays_on());
}

TEST_F(Session, APauseAndAPolicyChosenDuringARefreshApplyToItsResult) {
    start_playing();
    // The old media stays open until the result arrives, so the variant is still the video after
    // the policy has changed.
    session.reload();
    session.toggle_pause();
    session.set_quality_policy(QualityPolicy::Audio);
    EXPECT_EQ(session.variant_label(), "video");

    session.on_resolve_complete(source);
    EXPECT_EQ(state_once_open(), Paused);
    EXPECT_EQ(session.variant_label(), "sound");
    session.toggle_pause();
    EXPECT_TRUE(plays_on());
}

TEST_F(Session, ANewPolicyReopensOnlyForAnotherVariant) {
    start_playing();
    ASSERT_TRUE(plays_on());
    session.pause();
    // There is only one video to choose, so the next policy picks it again; a position still above
    // zero shows that it was not reopened.
    session.cycle_quality();
    EXPECT_GT(session.playback_position(), 0);

    session.set_quality_policy(QualityPolicy::Audio);
    EXPECT_EQ(state_once_open(), Paused);
    EXPECT_EQ(session.presentation_kind(), MediaPresentationKind::Audio);

    session.stop();
    // The resolved variants outlive a stop, so this opens one without a new answer from the
    // resolver.
    session.cycle_quality();
    EXPECT_EQ(state_once_open(), Playing);

    session.set_url("another page");
    session.stop();
    session.cycle_quality();
    EXPECT_EQ(session.state(), Stopped) << "the variants are those of the earlier page";
}

TEST_F(Session, ASilentServerHoldsUpNeitherTheFrameNorTheControls) {
    start_playing();
    server_is_silent = true;
    // Real time, since `now` would not show a call that blocks.
    const auto start = std::chrono::steady_clock::now();
    session.set_quality_policy(QualityPolicy::Audio);
    pass(1s);
    EXPECT_EQ(session.state(), Opening);
    session.stop();
    pass(1s);
    EXPECT_EQ(session.state(), Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    // These commands reach the session while the server still holds its answers back: the latest
    // policy and the pause must win.
    session.set_quality_policy(QualityPolicy::Auto);
    session.toggle_pause();
    session.set_quality_policy(QualityPolicy::Audio);
    server_is_silent = false;
    EXPECT_EQ(state_once_open(), Paused);
    EXPECT_EQ(session.presentation_kind(), MediaPresentationKind::Audio);
}

TEST_F(Session, TheCompletionOfAnAbandonedRequestIsStale) {
    const std::function<void()> ways[] = {[&] { session.stop(); }, [&] { session.set_url(""); },
                                          [&] { session.set_url("other"); }};
    for (const auto& abandon : ways) {
        abandon();
        // The completion still arrives; a generation that is no longer the session's marks it as
        // stale.
        const ResolveCompletion done = next_completion(resolver);
        EXPECT_EQ(done.error.category, Category::Cancelled);
        EXPECT_NE(done.generation, session.generation());
        session.set_url("page");
    }
}

TEST_F(Session, SaysWhyItCannotPlayAndDoesNotRetry) {
    session.on_resolve_complete({.variants = {{.url = "u", .video_only = true}}});
    EXPECT_EQ(session.state(), Error);
    EXPECT_EQ(session.last_error().message, "No playable variant found");

    test::write_file(dir / "video.mp4", "no video");
    session.reload();
    session.on_resolve_complete(source);
    EXPECT_EQ(state_once_open(), Error);
    pass(1h);
    EXPECT_EQ(session.state(), Error);
    EXPECT_EQ(session.last_error().message, "Failed to open media stream");

    StreamSession without_resolver({}, nullptr, 1);
    without_resolver.set_url("page");
    without_resolver.request_refresh(RefreshTrigger::Manual);
    EXPECT_EQ(without_resolver.state(), Error);
}

TEST_F(Session, ThePresentationPrefersGivenTextsThenResolvedOnesThenTheUrl) {
    const auto texts = [&] {
        const AudioPresentation shown = session.build_audio_presentation();
        return std::tuple(shown.title, shown.subtitle, shown.uri, shown.has_artwork);
    };
    EXPECT_EQ(texts(), std::tuple("page", "", "page", false));
    start_playing();
    EXPECT_EQ(texts(), std::tuple("Title", "Channel", "canonical", false));
    EXPECT_NEAR(session.build_audio_presentation().duration_seconds, 2, 0.05);
    // An empty text counts as not given, so the subtitle still comes from the resolved channel. A
    // new address then drops the resolved texts but keeps the given ones.
    session.set_source_metadata("Service", "Given", "", "art", "", "uri");
    EXPECT_EQ(texts(), std::tuple("Given", "Channel", "uri", true));
    session.set_url("next page");
    EXPECT_EQ(texts(), std::tuple("Given", "", "uri", true));
}

}  // namespace
}  // namespace tindral::plugin::castway
