/*
 * Tests the HTTP client against servers on the local machine: with and without a certificate,
 * redirecting, trickling, or sending headers without end. Each call yields either a response or an
 * error text, and the tests check which one, how long it took and what the server saw. Deadline,
 * cancel flag and size bounds are each made the only thing that can end a request in time.
 */
#include "castway/workers/http_client.hpp"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <thread>

#include "base/unique_fd.hpp"
#include "castway/workers/trickling_server.hpp"
#include "support/web_server.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

TEST(HttpClient, TalksOnlyToAServerThatATrustedAuthorityVouchesFor) {
    const test::CertificateAuthority authority;
    const test::WebServer server(authority, test::answer_with(418, "teapot"));
    // The last header value carries a line break, which must not reach the server as a header of
    // its own.
    HttpRequest request{.origin = server.origin(),
                        .path = "/find?q=" + url_encode("a b&é~"),
                        .headers = {{"Client-Id", "me"}, {"Split", "a\r\nInjected: 1"}}};
    // With no authority named, the certificate is refused before any request is sent, so the
    // server has seen none.
    EXPECT_FALSE(send_http_request(request));
    EXPECT_TRUE(server.requests().empty());

    request.ca_file = authority.ca_file();
    const auto response = send_http_request(request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 418);
    EXPECT_EQ(response->body, "teapot");
    const httplib::Request seen = server.requests().at(0);
    // The space becomes %20, the ampersand %26 and é its two UTF-8 bytes, while the tilde stays as
    // it is.
    EXPECT_EQ(seen.target, "/find?q=a%20b%26%C3%A9~");
    EXPECT_EQ(seen.get_header_value("Client-Id"), "me");
    EXPECT_FALSE(seen.has_header("Injected"));
}

TEST(HttpClient, FollowsARedirectOnlyWhenAsked) {
    const test::CertificateAuthority authority;
    const test::WebServer target(authority, test::answer_with(200, "there"));
    // This server has no certificate and the target has one, so the authority is needed only once
    // the redirect is followed.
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
    // Bounds the time of each request: 1500 ms leave room beyond the limit of 500 ms, but are far
    // below the 15 seconds of a full answer.
    const auto outcome = [&](const HttpRequest& request) {
        const auto start = std::chrono::steady_clock::now();
        const auto response = send_http_request(request);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << request.path;
        return response ? "" : response.error();
    };
    // The second path reaches the slow answer through a redirect, so the deadline and the flag
    // must hold across both requests.
    for (const char* path : {"/", "/moved"}) {
        HttpRequest request{.origin = server.origin(),
                            .path = path,
                            .total_timeout = 500ms,
                            .follow_redirects = true,
                            .ca_file = authority.ca_file()};
        EXPECT_EQ(outcome(request), "Timed out");

        CancelFlag cancel = false;
        // An hour rules out the deadline, so only the flag can end this request in time.
        request.total_timeout = 1h;
        request.cancel = &cancel;
        // The server has already counted the timed-out request, so only a rise above this number
        // shows that the new one has arrived.
        const std::size_t asked_before = server.request_count();
        const std::jthread user([&] {
            EXPECT_TRUE(test::wait_until([&] { return server.request_count() > asked_before; }));
            std::this_thread::sleep_for(100ms);  // into the answer, or past the redirect
            cancel = true;
        });
        EXPECT_EQ(outcome(request), "Cancelled");
    }
}

/// Answers one connection with a status line and then header lines without end, until the client
/// hangs up or a minute has passed, and counts what it sent.
class EndlessHeaders {
public:
    EndlessHeaders() {
        // Port 0 lets the system choose a free port, which getsockname then reads back for
        // origin().
        sockaddr_in address{
            .sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof(address);
        EXPECT_EQ(bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(listen(listener_.get(), 4), 0);
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is known.
        thread_ = std::jthread([this] { serve(); });
    }
    EndlessHeaders(const EndlessHeaders&) = delete;
    EndlessHeaders& operator=(const EndlessHeaders&) = delete;
    // Unblocks the thread wherever it waits: the flag ends the loop, and shutting down the
    // listener wakes a pending accept. The thread is joined afterwards, as the members are
    // destroyed.
    ~EndlessHeaders() {
        over_ = true;
        shutdown(listener_.get(), SHUT_RDWR);
        // Wakes a send that waits for a client that no longer reads.
        if (const int client = client_; client >= 0) {
            shutdown(client, SHUT_RDWR);
        }
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t sent() const { return sent_; }

private:
    void serve() {
        const UniqueFd client(accept(listener_.get(), nullptr, nullptr));
        // Published so that the destructor can reach a connection which this thread owns.
        client_ = client.get();
        std::string line = "HTTP/1.1 200 OK\r\n";
        const auto until = std::chrono::steady_clock::now() + 1min;
        for (int n = 0; client && !over_ && std::chrono::steady_clock::now() < until; ++n) {
            // Without MSG_NOSIGNAL, sending to a client that has hung up would raise SIGPIPE and
            // end the whole test program.
            const ssize_t written = send(client.get(), line.data(), line.size(), MSG_NOSIGNAL);
            if (written <= 0) {
                return;
            }
            sent_ += written;
            line = "X-Filler-" + std::to_string(n) + ": " + std::string(40, 'v') + "\r\n";
        }
    }

    UniqueFd listener_{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    int port_ = 0;
    std::atomic<std::size_t> sent_ = 0;
    std::atomic<int> client_ = -1;
    std::atomic<bool> over_ = false;
    // Declared last, so it is joined before the listener is closed and the atomics it uses are
    // gone.
    std::jthread thread_;
};

// Counts this process's open sockets by the link targets in /proc/self/fd. A descriptor that
// vanishes meanwhile gives an empty target instead of an exception.
std::ptrdiff_t open_sockets() {
    return std::ranges::count_if(
        std::filesystem::directory_iterator("/proc/self/fd"), [](const auto& entry) {
            std::error_code error;
            return read_symlink(entry.path(), error).string().starts_with("socket:");
        });
}

TEST(HttpClient, RefusesHeadersWithoutEndSoonAfterTheirBound) {
    const EndlessHeaders server;
    // The listener is already included; the accepted connection adds one, so a client socket left
    // open would make two.
    const std::ptrdiff_t sockets_before = open_sockets();
    const auto start = std::chrono::steady_clock::now();
    const auto response = send_http_request({.origin = server.origin(), .path = "/"});
    EXPECT_LE(open_sockets(), sockets_before + 1) << "the server's end alone stays open";
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "Response headers too large");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // What the system buffers on the way, and what arrives while the bound is looked at.
    EXPECT_LT(server.sent(), std::size_t{64} << 20);
}

TEST(HttpClient, RefusesAnOversizedBodyAndBadAddresses) {
    const test::WebServer server(test::answer_with(200, std::string(1000, 'x')));
    const auto limited_to = [&](std::size_t bytes) {
        return send_http_request({.origin = server.origin(), .path = "/", .max_body_bytes = bytes});
    };
    // The bound is inclusive: a body of 1000 bytes passes at 1000 and fails at 999.
    EXPECT_TRUE(limited_to(1000));
    EXPECT_EQ(limited_to(999).error(), "Response too large");

    // A foreign scheme, a port beyond any valid range and an empty address must come back as
    // errors, not as exceptions.
    for (const char* origin : {"ftp://127.0.0.1", "http://127.0.0.1:99999999999999", ""}) {
        EXPECT_FALSE(send_http_request({.origin = origin, .path = "/"})) << origin;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
