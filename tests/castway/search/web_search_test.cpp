/*
 * Sends the requests of the three search providers to a local HTTPS server and checks the address
 * asked for, the rows read from the answer and the error text for each refusal. A test sets the
 * next answer, makes one call through SearchOutcome, and looks at what the server recorded. The
 * calls run in the test's own thread, except in the last test, where a SearchManager runs one on a
 * worker. The server's certificate comes from an authority made for the test, and the endpoints
 * carry its CA file so that the providers accept it.
 */
#include <gmock/gmock.h>

#include "castway/search/search_manager.hpp"
#include "castway/search/search_outcome.hpp"
#include "castway/search/soundcloud_search_provider.hpp"
#include "castway/search/twitch_search_provider.hpp"
#include "castway/search/youtube_search_provider.hpp"
#include "castway/workers/trickling_server.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// The space, the ampersand and the é all need encoding, and é is two bytes in UTF-8, so this goes
// out as a%20b%26%C3%A9.
const SearchQuery kQuery{.text = "a b&é"};
const SearchQuery kLiveQuery{.text = "x", .live_only = true};

// One answer from the server and the full text that SearchOutcome::failure() must give for it.
struct FailureCase {
    int status;
    const char* body;
    const char* failure;
};

class WebSearch : public testing::Test {
protected:
    void answer(int status, std::string body) {
        // The server runs the handler on a thread of its own, so replacing it takes the same lock
        // as calling it.
        const std::lock_guard lock(mutex_);
        handler_ = test::answer_with(status, std::move(body));
    }

    // Needs at least one recorded request, since back() on an empty list is undefined. Call it
    // after a search.
    std::string last_target() const { return server.requests().back().target; }

    void expect_failures(const ISearchProvider& provider,
                         std::initializer_list<FailureCase> cases) {
        // The whole text is compared, so a missing "|retryable" is checked as strictly as one that
        // is there.
        for (const FailureCase& each : cases) {
            answer(each.status, each.body);
            EXPECT_EQ(SearchOutcome(provider, kQuery).failure(), each.failure) << each.body;
        }
    }

    // For an answer that is valid JSON but has its list or page token missing or of the wrong
    // type. That is to be a successful search without rows and without a further page, not an
    // error.
    void expect_last_and_empty(const ISearchProvider& provider, const char* body) {
        answer(200, body);
        const SearchOutcome outcome(provider, kQuery);
        EXPECT_TRUE(outcome.ok);
        EXPECT_THAT(outcome.rows(), IsEmpty());
        EXPECT_FALSE(outcome.page.has_more);
    }

private:
    // Declared before the server although they are private: its handler uses both, so they must
    // exist before it starts and outlast it.
    std::mutex mutex_;
    test::WebServer::Handler handler_ = test::answer_with(200, "{}");

protected:
    test::CertificateAuthority authority;
    test::WebServer server{authority, [this](const auto& request, auto& response) {
                               const std::lock_guard lock(mutex_);
                               handler_(request, response);
                           }};
    // Has to come after the authority and the server, whose address and file it reads. The web and
    // image addresses are plain words because they only become prefixes in the rows.
    Endpoints endpoints{.youtube_api = server.origin(),
                        .youtube_web = "web",
                        .youtube_images = "img",
                        .twitch_api = server.origin(),
                        .twitch_web = "web",
                        .soundcloud_api = server.origin(),
                        .ca_file = authority.ca_file()};
};

TEST_F(WebSearch, YouTubeAsksForAPageAndReadsItsRows) {
    const YouTubeSearchProvider provider(endpoints, "k/1");
    // In order: an ordinary video, a live one whose title is a number, an upcoming one, one
    // without usable details, and four entries without a usable video id, which give no row.
    answer(200, R"({"nextPageToken":"p 2","items":[
        {"id":{"videoId":"v"},"snippet":{"title":"T","channelTitle":"C","description":"D"}},
        {"id":{"videoId":"l"},"snippet":{"title":7,"liveBroadcastContent":"live"}},
        {"id":{"videoId":"u"},"snippet":{"liveBroadcastContent":"upcoming"}},
        {"id":{"videoId":"bare"},"snippet":[]}, {"id":"text"}, {"id":{"videoId":5}}, 3, null]})");
    const SearchOutcome first(provider, kQuery);
    // Names the parts of the answer that the provider reads, so the service can leave out the
    // rest. Commas, slashes and brackets are encoded.
    const std::string fields =
        "&fields=nextPageToken%2Citems%28id%2FvideoId%2Csnippet%28title%2CchannelTitle%2C"
        "description%2CliveBroadcastContent%2Cthumbnails%2Fmedium%2Furl%29%29";
    const std::string start = "/youtube/v3/search?part=snippet&type=video&maxResults=20&q=";
    EXPECT_EQ(last_target(), start + "a%20b%26%C3%A9&key=k%2F1" + fields);
    // The title 7 leaves its column empty instead of dropping the row. An upcoming video is listed
    // but can't be played, and without details there is neither picture nor badge.
    EXPECT_THAT(first.rows(),
                ElementsAre("v|web/watch?v=v|T|C|D|img/vi/v/mqdefault.jpg|VIDEO",
                            "l|web/watch?v=l||||img/vi/l/mqdefault.jpg|LIVE|live",
                            "u|web/watch?v=u||||img/vi/u/mqdefault.jpg|UPCOMING|unplayable",
                            "bare|web/watch?v=bare|||||"));
    EXPECT_TRUE(first.page.has_more);

    // The token "p 2" goes back as p%202, and the live filter adds eventType=live.
    EXPECT_TRUE(SearchOutcome(provider, kLiveQuery, first.page.next_page_token).ok);
    EXPECT_EQ(last_target(), start + "x&key=k%2F1" + fields + "&eventType=live&pageToken=p%202");
    expect_last_and_empty(provider, R"({"nextPageToken":2,"items":{}})");
}

// The reason in the body comes before the status. A 429 with quotaExceeded is not retryable, while
// a 429 with an unreadable body is, and a 400 with keyInvalid is reported as a problem with the
// key.
TEST_F(WebSearch, YouTubeExplainsEachRefusalWithoutTheKey) {
    // The slash gives the key two spellings, k/1 and the encoded k%2F1. A service may repeat
    // either in its message, and both have to be redacted.
    expect_failures(
        YouTubeSearchProvider(endpoints, "k/1"),
        {{200, "[]", "YouTube|Failed to parse YouTube response|JSON parse error on response body"},
         {302, "", "YouTube|YouTube API error (HTTP 302)|HTTP 302 from search.list"},
         {400, R"({"error":{"message":"k/1 in key=k%2F1","errors":[{"reason":"keyInvalid"}]}})",
          "YouTube|YouTube API key is invalid or restricted|HTTP 400 from search.list: [redacted] "
          "in key=[redacted]"},
         {400, R"({"error":{"message":1,"errors":["x"]}})",
          "YouTube|Invalid search request|HTTP 400 from search.list"},
         {403, R"({"error":"x"})",
          "YouTube|YouTube API request failed. Check API key or quota.|HTTP 403 from search.list"},
         {429, R"({"error":{"errors":[{"reason":"quotaExceeded"}]}})",
          "YouTube|YouTube API quota exceeded — try again later|HTTP 429 from search.list"},
         {429, "<html>",
          "YouTube|Rate limited — try again later|HTTP 429 from search.list|retryable"},
         {503, "",
          "YouTube|YouTube service temporarily unavailable|HTTP 503 from search.list|retryable"}});
}

TEST_F(WebSearch, TwitchAsksForAPageAndReadsItsRows) {
    const TwitchSearchProvider provider(endpoints, "client", "token");
    // is_live counts only as a JSON boolean, so the text "true" makes the second channel offline
    // and unplayable. An id that is a number, a missing login and an empty array give no row.
    answer(200, R"({"pagination":{"cursor":"c="},"data":[
        {"id":"1","broadcaster_login":"ann","display_name":"Ann","title":"T","game_name":"G",
         "thumbnail_url":"pic","is_live":true},
        {"id":"2","broadcaster_login":"bob","game_name":"G","is_live":"true"},
        {"id":3,"broadcaster_login":"cy"}, {"id":"4"}, []]})");
    const SearchOutcome first(provider, kQuery);
    EXPECT_EQ(last_target(), "/helix/search/channels?query=a%20b%26%C3%A9&first=20");
    EXPECT_EQ(server.requests().back().get_header_value("Authorization"), "Bearer token");
    EXPECT_EQ(server.requests().back().get_header_value("Client-Id"), "client");
    // Without a display name the login is the title, and without a title the game stands alone,
    // with no dash.
    EXPECT_THAT(first.rows(), ElementsAre("1|web/ann|Ann|T - G||pic|LIVE|live",
                                          "2|web/bob|bob|G|||OFFLINE|unplayable"));

    EXPECT_TRUE(SearchOutcome(provider, kLiveQuery, first.page.next_page_token).ok);
    // The cursor "c=" has to be encoded as c%3D before it is sent back.
    EXPECT_EQ(last_target(), "/helix/search/channels?query=x&first=20&live_only=true&after=c%3D");
    expect_last_and_empty(provider, R"({"pagination":"c","data":"rows"})");
}

TEST_F(WebSearch, TwitchExplainsEachRefusalWithoutTheToken) {
    // The client id and the token are both redacted, even when one message repeats the two. Only
    // the 429 and the 500 are worth another try; a status without a text of its own, such as 403,
    // is named by its number.
    expect_failures(
        TwitchSearchProvider(endpoints, "c123", "t456"),
        {{200, "{", "Twitch|Failed to parse Twitch response|JSON parse error on response body"},
         {400, R"({"message":[]})", "Twitch|Invalid search request|HTTP 400 from search/channels"},
         {401, R"({"message":"t456 is not of c123"})",
          "Twitch|Twitch authentication failed. Check client ID and access token.|HTTP 401 from "
          "search/channels: [redacted] is not of [redacted]"},
         {403, "", "Twitch|Twitch API error (HTTP 403)|HTTP 403 from search/channels"},
         {429, "", "Twitch|Rate limited — try again later|HTTP 429 from search/channels|retryable"},
         {500, "",
          "Twitch|Twitch service temporarily unavailable|HTTP 500 from "
          "search/channels|retryable"}});
}

TEST_F(WebSearch, SoundCloudAsksForAPageAndFollowsLinksOnItsOwnHostOnly) {
    const SoundCloudSearchProvider provider(endpoints, "id&1");
    // The link to the next page names another host. Its path and query are used, but the request
    // must still go to the configured host.
    answer(200, R"({"next_href":"https://elsewhere.invalid/search/tracks?offset=20","collection":[
        {"id":7,"permalink_url":"page","title":"T","user":{"username":"U"},"genre":"G",
         "artwork_url":"pic"},
        {"id":8,"permalink_url":"page","title":"","user":"U","artwork_url":null},
        {"id":0,"permalink_url":"page"}, {"id":1.5,"permalink_url":"page"},
        {"id":"9","permalink_url":"page"}, {"id":9}]})");
    // The live filter leaves no trace in the address expected below.
    const SearchOutcome first(provider, kLiveQuery);
    EXPECT_EQ(
        last_target(),
        "/search/tracks?q=x&client_id=id%261&limit=20&access=playable&linked_partitioning=true");
    // An empty title becomes "Untitled", while a user that is text and a null picture leave their
    // columns empty. 0, 1.5 and the text "9" are not accepted as ids, and the last entry has no
    // page address.
    EXPECT_THAT(first.rows(), ElementsAre("7|page|T|U|G|pic|TRACK", "8|page|Untitled||||TRACK"));

    // A full link is cut to its path and query, a host without a path becomes "/", and a bare path
    // is used as it is. The link replaces the whole request, so nothing of kQuery appears in the
    // target.
    const std::pair<std::string, const char*> links[] = {
        {first.page.next_page_token, "/search/tracks?offset=20"},
        {"https://host", "/"},
        {"/p", "/p"}};
    for (const auto& [link, target] : links) {
        EXPECT_TRUE(SearchOutcome(provider, kQuery, link).ok);
        EXPECT_EQ(last_target(), target);
    }
    expect_last_and_empty(provider, R"({"next_href":null})");
}

TEST_F(WebSearch, SoundCloudExplainsEachRefusalWithoutTheClientId) {
    // The reason is read from the first entry of errors, or from error when that list is empty. An
    // entry that is no object adds nothing to the detail. A 204 counts as an error although it is
    // in the success range.
    expect_failures(
        SoundCloudSearchProvider(endpoints, "c123"),
        {{200, R"("text")",
          "SoundCloud|Failed to parse SoundCloud response|JSON parse error on response body"},
         {204, "", "SoundCloud|SoundCloud API error (HTTP 204)|HTTP 204 from search/tracks"},
         {400, R"({"errors":[3]})",
          "SoundCloud|Invalid search request|HTTP 400 from search/tracks"},
         {401, R"({"errors":[],"error":"bad c123"})",
          "SoundCloud|SoundCloud authentication failed. Check client ID configuration.|HTTP 401 "
          "from search/tracks: bad [redacted]"},
         {403, R"({"errors":[{"error_message":"no"}]})",
          "SoundCloud|SoundCloud access denied. Client ID may be invalid or revoked.|HTTP 403 from "
          "search/tracks: no"},
         {429, "",
          "SoundCloud|Rate limited — try again later|HTTP 429 from search/tracks|retryable"},
         {502, "",
          "SoundCloud|SoundCloud service temporarily unavailable|HTTP 502 from "
          "search/tracks|retryable"}});
}

TEST_F(WebSearch, AServerThatNoAuthorityVouchesForGetsNoRequest) {
    // Without the file, the test's authority is unknown to the providers and the handshake fails.
    // It is cleared before they are made from the endpoints.
    endpoints.ca_file.clear();
    EXPECT_EQ(SearchOutcome(YouTubeSearchProvider(endpoints, "key"), kQuery).failure(),
              "YouTube|Network error — check your connection|httplib error: "
              "SSLServerVerification|retryable");
    EXPECT_THAT(SearchOutcome(TwitchSearchProvider(endpoints, "id", "token"), kQuery).failure(),
                StartsWith("Twitch|Network error"));
    EXPECT_THAT(SearchOutcome(SoundCloudSearchProvider(endpoints, "id"), kQuery).failure(),
                StartsWith("SoundCloud|Network error"));
    // Checked after all three, so no key or token reached the server in any of the calls.
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(WebSearch, CancellingDropsAnAnswerUnderWayAndPreventsTheNextRequest) {
    CancelFlag cancel = false;
    const test::WebServer cancelling(authority, [&](const auto&, httplib::Response& response) {
        cancel = true;
        response.body = "{}";
    });
    endpoints.twitch_api = cancelling.origin();
    const TwitchSearchProvider provider(endpoints, "id", "token");
    // In the first pass the flag is set while the server answers, so a complete and valid answer
    // arrives and must still be dropped. In the second it is set from the start, so no request
    // goes out and the count stays at 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(SearchOutcome(provider, kQuery, "", &cancel).failure(),
                  "Twitch|Search cancelled|");
        EXPECT_EQ(cancelling.requests().size(), 1U);
    }
}

TEST(WebSearchShutdown, DoesNotWaitForAServiceThatTrickles) {
    const test::CertificateAuthority authority;
    const test::TricklingServer trickling(&authority);
    const auto start = std::chrono::steady_clock::now();
    {
        // Destroyed at the end of this block with the request still under way, so its destructor
        // has to break off the call instead of waiting for the rest of the answer.
        SearchManager manager({});
        manager.register_provider(std::make_unique<TwitchSearchProvider>(
            Endpoints{.twitch_api = trickling.origin(), .ca_file = authority.ca_file()}, "id",
            "token"));
        manager.search(SearchProviderKind::Twitch, kQuery, "", 1, 1);
        // Without this wait the manager could be gone before the worker had sent anything, and the
        // test would pass without an open request.
        ASSERT_TRUE(test::wait_until([&] { return trickling.request_count() == 1; }));
    }
    // Taken after the block, so the time includes the manager's destructor.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tindral::plugin::castway
