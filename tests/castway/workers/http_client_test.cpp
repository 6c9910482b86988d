#include "castway/workers/http_client.hpp"

#include <gmock/gmock.h>

#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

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
