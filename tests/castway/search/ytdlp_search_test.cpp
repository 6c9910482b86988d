/*
 * Tests the video search that runs a command-line program, mostly with a shell script in that
 * program's place. The fixture writes the script into a temporary folder, the search runs it, and
 * the collected rows or the failure text are compared with what it printed. Cancelling is tried on
 * the parser, on a direct search and through manager and session, where a file touched by the
 * script tells the test that the run has begun.
 */
#include <gmock/gmock.h>

#include <thread>

#include "base/files.hpp"
#include "castway/search/completions.hpp"
#include "castway/search/search_outcome.hpp"
#include "castway/search/youtube_ytdlp_search_provider.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class YtDlpSearch : public testing::Test {
protected:
    /// The script can write files into the folder.
    YouTubeYtDlpSearchProvider running(const std::string& script, const char* browser = "") const {
        const auto program = test::write_script(folder / "yt-dlp", "cd \"${0%/*}\"\n" + script);
        return {{.youtube_web = "web", .youtube_images = "img"}, program, true, browser};
    }

    test::TempDir folder;
};

TEST_F(YtDlpSearch, PassesTheQueryAsOneArgumentAndReadsEachUsableLine) {
    // printf puts each argument on a line of its own, so a query split at its spaces would show as
    // extra lines. The quoted END keeps the shell from expanding anything in the JSON.
    const auto provider = running(R"(printf '%s\n' "$@" >arguments
cat <<'END'
{"id":"a","title":"T","channel":"C","uploader":"U","description":"D"}
{"id":"a","title":"again"}

not JSON
{"id":5}
["b"]
{"url":"b","uploader":"U","title":null,"live_status":"is_live"}
END)",
                                  "firefox");
    const SearchOutcome outcome(provider, {.text = "--exec 'a b'"});
    EXPECT_EQ(read_file(folder / "arguments"),
              "--dump-json\n--flat-playlist\n--no-warnings\n--no-colors\n--cookies-from-browser\n"
              "firefox\nytsearch20:--exec 'a b'\n");
    // Seven lines give two rows: the second "a" is a duplicate, and the blank line, the broken
    // one, the numeric id and the array are passed over. The channel wins over the uploader, "url"
    // serves where "id" is absent, and a null title becomes empty.
    EXPECT_THAT(outcome.rows(),
                ElementsAre("a|web/watch?v=a|T|C|D|img/vi/a/mqdefault.jpg|VIDEO",
                            "b|web/watch?v=b||U||img/vi/b/mqdefault.jpg|LIVE|live"));

    // The script would print the same hits again, so the empty list is due to the page token.
    const SearchOutcome further(provider, {.text = "x"}, "token");
    EXPECT_TRUE(further.ok);
    EXPECT_THAT(further.rows(), IsEmpty());
}

TEST_F(YtDlpSearch, AFailedRunQuotesTheStartOfItsErrorsAndSaysItsReason) {
    // The script prints 500 zeros, of which the message keeps 200.
    EXPECT_EQ(SearchOutcome(running("printf '%0500d' 0 >&2; exit 2"), {.text = "x"}).failure(),
              "YouTube (yt-dlp)|Search failed|Process exited with code 2 | stderr: " +
                  std::string(200, '0') + "|retryable");
    // The later ERROR line wins over the earlier one, and the text after it is ignored. The limit
    // is 120 bytes, not characters: 119 x and a two-byte é make 121, and cutting inside the é
    // would leave broken UTF-8, so it goes entirely.
    const std::pair<std::string, std::string> reasons[] = {
        {"WARNING: slow\nERROR: first\nERROR: HTTP Error 403: Forbidden\nmore",
         "Search failed: HTTP Error 403: Forbidden"},
        {"ERROR: " + std::string(130, 'x'), "Search failed: " + std::string(120, 'x') + "…"},
        {"ERROR: " + std::string(119, 'x') + "é", "Search failed: " + std::string(119, 'x') + "…"},
    };
    for (const auto& [errors, message] : reasons) {
        test::write_file(folder / "errors", errors);
        // The text is printf's format here, so a percent sign in a new case would not arrive
        // unchanged.
        EXPECT_EQ(SearchOutcome(running("printf \"$(cat errors)\" >&2; exit 1"), {.text = "x"})
                      .error.message,
                  message);
    }
}

TEST_F(YtDlpSearch, ReadsOnlyAPageOfAHugeAnswerAndStopsWhenCancelled) {
    // A hundred thousand hits, each one twice.
    const auto provider = running(R"(i=0; while [ $i -lt 50000 ]; do
echo "{\"id\":\"v$i\",\"title\":\"$i\"}"; echo "{\"id\":\"v$i\"}"; i=$((i+1)); done)");
    const auto start = std::chrono::steady_clock::now();
    const SearchOutcome outcome(provider, {.text = "x"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(outcome.ok) << outcome.failure();
    EXPECT_EQ(outcome.rows().size(), 20U);

    std::string many;
    for (int i = 0; i < 100000; ++i) {
        many += "{\"id\":\"v" + std::to_string(i % 7) + "\"}\n";
    }
    EXPECT_EQ(parse_ytdlp_search({}, many).items.size(), 7U) << "duplicates are dropped";
    const CancelFlag cancelled = true;
    EXPECT_THAT(parse_ytdlp_search({}, many, &cancelled).items, IsEmpty());
}

TEST_F(YtDlpSearch, TheRealProgramAcceptsTheCommandAndReportsTheMissingNetwork) {
    const YouTubeYtDlpSearchProvider provider({}, "yt-dlp", false, "");
    const SearchOutcome outcome(provider, {.text = "x"});
    EXPECT_THAT(outcome.error.message, testing::StartsWith("Search failed: "));
    // This holds only where the program is installed and has no network.
    EXPECT_THAT(outcome.error.message, testing::HasSubstr("Unable to download"));
}

TEST_F(YtDlpSearch, CancellingEndsARunThatHangs) {
    CancelFlag cancel = false;
    // Waiting for the file makes sure that the flag meets a running process. The thread is
    // declared after the flag, so it is joined before the flag goes.
    const std::jthread user([&] {
        EXPECT_TRUE(test::wait_until([&] { return exists(folder / "started"); }));
        cancel = true;
    });
    EXPECT_EQ(
        SearchOutcome(running("touch started; sleep 600"), {.text = "x"}, "", &cancel).failure(),
        "YouTube (yt-dlp)|Search cancelled|");
}

TEST_F(YtDlpSearch, ANewSearchStopsTheRunningOneWhoseLateOutcomeIsDropped) {
    SearchManager manager(nullptr);
    // Only a command line that ends in ":slow" hangs; the second search falls through to the echo.
    manager.register_provider(std::make_unique<YouTubeYtDlpSearchProvider>(running(R"(
case "$*" in *:slow) touch started; sleep 600 ;; esac
echo '{"id":"quick"}')")));
    SearchSession session(manager, 1);
    session.open();
    session.set_query_text("slow");
    session.submit_search();
    ASSERT_TRUE(test::wait_until([&] { return exists(folder / "started"); }));
    session.set_query_text("quick");
    session.submit_search();

    // Both runs must complete, the stopped one as well. Its outcome is handed over last and must
    // not replace the quick one's results.
    std::vector<SearchCompletion> outcomes = wait_for_completions<SearchCompletion>(manager, 2);
    latest_first(outcomes);
    EXPECT_EQ(outcomes.back().error.message, "Search cancelled");
    for (const SearchCompletion& outcome : outcomes) {
        hand_to(session, outcome);
    }
    EXPECT_EQ(session.state(), SearchState::Results);
    ASSERT_EQ(session.results().size(), 1U);
    EXPECT_EQ(session.results().front().id, "quick");
}

}  // namespace
}  // namespace tindral::plugin::castway
