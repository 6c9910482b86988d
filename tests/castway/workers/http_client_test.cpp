#include "castway/workers/http_client.hpp"

#include <gmock/gmock.h>

#include <thread>

#include "castway/workers/trickling_server.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

TEST(HttpClient, TalksOnlyToAServerThatATrustedAuthorityVouchesFor) {
    const test::CertificateAuthority authority;
    const test::WebServer server(authority, test::answer_with(418, "teapot"));
    HttpRequest request{.origin = server.origin(),
                        .path = "/find?q=" + url_encode("a b&é~"),
                        .headers = {{"Client-Id", "me"}, {"Split", "a\r\nInjected: 1"}}};
    EXPECT_FALSE(send_http_request(request));
    EXPECT_TRUE(server.requests().empty());

    request.ca_file = authority.ca_file();
    const auto response = send_http_request(request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 418);
    EXPECT_EQ(response->body, "teapot");
    const httplib::Request seen = server.requests().at(0);
    EXPECT_EQ(seen.target, "/find?q=a%20b%26%C3%A9~");
    EXPECT_EQ(seen.get_header_value("Client-Id"), "me");
    EXPECT_FALSE(seen.has_header("Injected"));
}

TEST(HttpClient, FollowsARedirectOnlyWhenAsked) {
    const test::CertificateAuthority authority;
    const test::WebServer target(authority, test::answer_with(200, "there"));
    const test::WebServer start([&](const httplib::Request&, httplib::Response& answer) {
        answer.set_redirect(target.url("/moved"));
        answer.set_content("elsewhere", "text/plain");
    });
    HttpRequest request{.origin = start.origin(), .path = "/", .ca_file = authority.ca_file()};
    EXPECT_EQ(send_http_request(request)->status, 302);

    request.follow_redirects = true;
    const auto response = send_http_request(request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->body, "there");
}

TEST(HttpClient, GivesUpAServerThatTricklesAtTheDeadlineAndAtOnceWhenCancelled) {
    const test::CertificateAuthority authority;
    const test::TricklingServer server(&authority);
    const auto outcome = [&](const HttpRequest& request) {
        const auto start = std::chrono::steady_clock::now();
        const auto response = send_http_request(request);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << request.path;
        return response ? "" : response.error();
    };
    for (const char* path : {"/", "/moved"}) {
        HttpRequest request{.origin = server.origin(),
                            .path = path,
                            .total_timeout = 500ms,
                            .follow_redirects = true,
                            .ca_file = authority.ca_file()};
        EXPECT_EQ(outcome(request), "Timed out");

        CancelFlag cancel = false;
        request.total_timeout = 1h;
        request.cancel = &cancel;
        const std::size_t asked_before = server.request_count();
        const std::jthread user([&] {
            EXPECT_TRUE(test::wait_until([&] { return server.request_count() > asked_before; }));
            std::this_thread::sleep_for(100ms);  // into the answer, or past the redirect
            cancel = true;
        });
        EXPECT_EQ(outcome(request), "Cancelled");
    }
}

TEST(HttpClient, RefusesAnOversizedBodyAndBadAddresses) {
    const test::WebServer server(test::answer_with(200, std::string(1000, 'x')));
    const auto limited_to = [&](std::size_t bytes) {
        return send_http_request({.origin = server.origin(), .path = "/", .max_body_bytes = bytes});
    };
    EXPECT_TRUE(limited_to(1000));
    EXPECT_EQ(limited_to(999).error(), "Response too large");

    for (const char* origin : {"ftp://127.0.0.1", "http://127.0.0.1:99999999999999", ""}) {
        EXPECT_FALSE(send_http_request({.origin = origin, .path = "/"})) << origin;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
