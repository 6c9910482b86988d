/*
 * Runs YtDlpResolver against small shell scripts in place of yt-dlp, and in the last test against
 * the real program with a local web server. A test starts one or two runs, waits for the worker's
 * answer through next_completion, and checks the completion or the log. The log callback writes
 * into the fixture, so each resolver lives inside a test body and is gone before the fixture is.
 */
#include <gmock/gmock.h>

#include <mutex>

#include "castway/resolve/next_completion.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;
using enum StreamErrorCategory;
using testing::HasSubstr;

class Resolver : public testing::Test {
protected:
    // Each call writes the same path in this test's directory, so a new script replaces the last
    // one. A loop that calls this has to be done with the earlier resolver first.
    YtDlpResolver scripted(const std::string& body, std::chrono::milliseconds limit = 30s) {
        return {test::write_script(dir / "yt-dlp", body), record, limit};
    }

    test::TempDir dir;
    std::mutex mutex;
    std::string log;
    // Called from the resolver's workers, hence the lock around the append. The newline after each
    // entry lets a test match whole lines at the end of the log.
    const WorkerLogCallback record = [this](WorkerLogLevel, const char* text) {
        const std::lock_guard lock(mutex);
        log += text + std::string("\n");
    };
};

TEST_F(Resolver, PassesTheUrlAsNoOptionAndKeepsTheBrowserOutOfTheLog) {
    // $* joins the script's arguments with spaces, so the title that comes back is the command
    // line the resolver built.
    YtDlpResolver resolver = scripted(R"(echo "{\"title\": \"$*\"}")");
    // The address looks like an option. It has to come after the bare --, which ends option
    // parsing, or yt-dlp would act on it.
    resolver.resolve({"--exec=evil", true, "firefox", true}, 3, 4);
    const ResolveCompletion done = next_completion(resolver);

    EXPECT_EQ(std::tuple(done.session_id, done.generation, done.is_error), std::tuple(3, 4, false));
    EXPECT_EQ(done.source.title,
              "--dump-single-json --no-playlist --no-warnings --no-colors --cookies-from-browser "
              "firefox --extractor-args youtube:player_client=web -- --exec=evil");
    EXPECT_THAT(log, HasSubstr("--cookies-from-browser <redacted> --extractor-args"));
}

TEST_F(Resolver, TurnsEachFailureIntoACategoryAndAMessageForTheUser) {
    const struct {
        std::string script;
        StreamErrorCategory category;
        const char* message;
        const char* detail;
        bool retryable;
        // -1 when there is no failing exit code to report: the run was killed by a signal, or it
        // ended with 0 but printed no JSON.
        int exit_code;
    } cases[] = {
        {"echo 'HTTP Error 429: Sign in first' >&2; exit 1", AuthenticationRequired,
         "Authentication required — try enabling browser cookies", "Process exited with code 1",
         true, 1},
        {"echo 'Unable to download: HTTP Error 429' >&2; exit 1", RateLimited,
         "Rate limited by server — try again later", "Process exited with code 1", true, 1},
        {"echo 'Unable to download: Video unavailable' >&2; exit 2", UnsupportedUrl,
         "URL not supported or video unavailable", "Process exited with code 2", false, 2},
        {"echo '<urlopen error>' >&2; exit 1", Network, "Network error — check your connection",
         "Process exited with code 1", true, 1},
        {"kill -9 $$", ResolveFailed, "Failed to resolve URL", "Process terminated abnormally",
         false, -1},
        {"echo not json", ResolveFailed, "Failed to parse yt-dlp output as JSON",
         "json::parse returned discarded", false, -1},
        {"true", ResolveFailed, "Failed to parse yt-dlp output as JSON",
         "json::parse returned discarded", false, -1},
        {"echo 'ERROR: Unable to download webpage: HTTP Error 404: Not Found' >&2; exit 1",
         NotFound, "Not found — the server has nothing at this address (HTTP 404)",
         "Process exited with code 1", false, 1},
        {"echo 'ERROR: Unable to download webpage: HTTP Error 410: Gone' >&2; exit 1", NotFound,
         "Not found — the server has nothing at this address (HTTP 410)",
         "Process exited with code 1", false, 1},
        {"echo 'ERROR: Unable to download webpage: HTTP Error 403: Forbidden' >&2; exit 1", Refused,
         "Refused by the server (HTTP 403)", "Process exited with code 1", false, 1},
        {"echo 'ERROR: Unable to download webpage: HTTP Error 503: Unavailable' >&2; exit 1",
         Network, "Network error — check your connection", "Process exited with code 1", true, 1},
    };
    // Where a complaint fits two categories, the order of the checks shows: the first case has
    // both 429 and "Sign in", and the sign-in wins.
    for (const auto& [script, category, message, detail, retryable, exit_code] : cases) {
        // The 2000 zero bytes push the complaint far beyond the 500 that the excerpt may hold, so
        // the category can't depend on a short stderr.
        YtDlpResolver resolver = scripted("head -c 2000 /dev/zero >&2; " + script);
        resolver.resolve({"url"}, 1, 1);
        const ResolveCompletion done = next_completion(resolver);
        EXPECT_TRUE(done.is_error) << script;
        EXPECT_THAT(done.error, testing::FieldsAre(category, message, detail, testing::SizeIs(500),
                                                   exit_code, retryable))
            << script;
    }
}

TEST_F(Resolver, GivesUpAnAnswerTooLargeToRead) {
    // 100 MB is about three times the 32 MiB that the resolver accepts. The 5 s bound lies below
    // the 30 s limit, so a pass means that the size ended the run and not the timeout.
    YtDlpResolver resolver = scripted("head -c 100000000 /dev/zero");
    const auto start = std::chrono::steady_clock::now();
    resolver.resolve({"url"}, 1, 1);
    const ResolveError error = next_completion(resolver).error;
    EXPECT_EQ(error.message, "yt-dlp's answer is too large to be read");
    EXPECT_EQ(error.detail, "Process wrote more than 32 MiB");
    EXPECT_FALSE(error.retryable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(Resolver, GivesUpOnARunThatHangs) {
    YtDlpResolver resolver = scripted("sleep 600", 50ms);
    resolver.resolve({"url"}, 1, 1);
    const ResolveError error = next_completion(resolver).error;
    EXPECT_EQ(error.message, "yt-dlp timed out");
    EXPECT_TRUE(error.retryable);
}

TEST_F(Resolver, CancelAndDestructionEndRunsThatIgnoreSigterm) {
    {
        // The loop leaves the last argument, which is the address, in url, and touching that file
        // reports that the trap is set. The limit of an hour keeps the timeout from ending the
        // runs first.
        YtDlpResolver resolver =
            scripted("trap '' TERM; for url; do :; done; touch \"$url\"; sleep 600", 1h);
        resolver.resolve({dir / "one"}, 1, 1);
        resolver.resolve({dir / "two"}, 1, 2);
        // A SIGTERM sent before the trap is set would end the script in the ordinary way and prove
        // nothing.
        ASSERT_TRUE(test::wait_until([&] { return exists(dir / "one") && exists(dir / "two"); }));

        resolver.cancel(1, 2);
        // No run has these numbers, so this must neither end a run nor add a line after the one
        // for gen=2.
        resolver.cancel(9, 9);
        const ResolveCompletion done = next_completion(resolver);
        EXPECT_EQ(done.generation, 2U);
        EXPECT_EQ(done.error.category, Cancelled);
    }
    // Read after the block, when the destructor has ended the first run and joined the workers.
    EXPECT_THAT(log, testing::EndsWith("Resolve cancelled: session=1 gen=2\n"
                                       "Resolver destroyed, all workers joined\n"));
}

TEST_F(Resolver, UnderstandsTheRealProgramsComplaints) {
    const test::WebServer server(test::answer_with(429, ""));
    YtDlpResolver resolver("yt-dlp", {});
    resolver.resolve({server.url("/page")}, 1, 1);
    EXPECT_EQ(next_completion(resolver).error.category, RateLimited);
    const test::WebServer nothing_there(test::answer_with(404, ""));
    resolver.resolve({nothing_there.url("/page")}, 1, 3);
    EXPECT_EQ(next_completion(resolver).error.category, NotFound);

    // As an option this would print a version and succeed; the complaint shows that the real
    // program took it as an address.
    resolver.resolve({"--version"}, 1, 2);
    EXPECT_THAT(next_completion(resolver).error.stderr_excerpt, HasSubstr("not a valid URL"));
}

}  // namespace
}  // namespace tindral::plugin::castway
