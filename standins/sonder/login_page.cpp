#include "sonder/login_page.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "sdk/callback.hpp"
#include "sdk/text.hpp"

namespace sonder {
namespace {

using tindral::UniqueFd;

constexpr int kBacklog = 8;
constexpr std::size_t kMaxRequestSize = 64 * 1024;

constexpr const char* kPage = R"(<!doctype html>
<meta charset="utf-8">
<title>Stand-in login</title>
<h1>You are logged in to the stand-in bridge</h1>
<p>This is not Spotify, and no service has been contacted. The player's Spotify library is now the
folder of audio files that <code>SONDER_LIBRARY</code> names. You can close this page.</p>
)";

/// A browser opens connections that it may never use, so all are served side by side.
struct Visitor {
    UniqueFd socket;
    std::string request{};

    /// Takes in what has arrived, and answers and hangs up once the request is whole. Returns
    /// whether it gave out the page.
    bool serve() {
        std::array<char, 4096> bytes{};
        const ssize_t count = recv(socket.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (count < 0 && errno == EAGAIN) {
            return false;
        }
        if (count <= 0 || request.size() > kMaxRequestSize) {
            socket.reset();
            return false;
        }
        request.append(bytes.data(), static_cast<std::size_t>(count));
        if (request.find("\r\n\r\n") == std::string::npos) {
            return false;
        }
        const bool wants_page = request.starts_with("GET / ");
        answer(wants_page ? "200 OK" : "404 Not Found", wants_page ? kPage : "");
        return wants_page;
    }

    void answer(const char* status, const std::string& body) {
        const std::string response = tindral::sdk::format(
            "HTTP/1.1 %s\r\nContent-Type: text/html\r\nContent-Length: %zu\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n%s",
            status, body.size(), body.c_str());
        send(socket.get(), response.data(), response.size(), MSG_NOSIGNAL);
        socket.reset();
    }
};

/// False once the listener has been shut down.
bool wait_for_activity(const UniqueFd& listener, const std::vector<Visitor>& visitors) {
    std::vector<pollfd> watched{{.fd = listener.get(), .events = POLLIN}};
    for (const Visitor& visitor : visitors) {
        watched.push_back({.fd = visitor.socket.get(), .events = POLLIN});
    }
    poll(watched.data(), watched.size(), -1);
    return (watched.front().revents & POLLHUP) == 0;
}

}  // namespace

tindral::Expected<std::unique_ptr<LoginPage>, std::string> LoginPage::open(int port) {
    UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in address{.sin_family = AF_INET,
                              .sin_port = htons(static_cast<std::uint16_t>(port)),
                              .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const int on = 1;
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), kBacklog) != 0) {
        const std::string reason = std::generic_category().message(errno);
        return tindral::unexpected("Cannot listen on port " + std::to_string(port) + ": " + reason);
    }
    return std::make_unique<LoginPage>(std::move(listener));
}

LoginPage::LoginPage(UniqueFd listener)
    : listener_(std::move(listener)),
      thread_([this] { tindral::sdk::guarded([this] { serve(); }); }) {}

LoginPage::~LoginPage() {
    shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
}

std::string LoginPage::url(int port) {
    return tindral::sdk::format("http://127.0.0.1:%d/", port);
}

void LoginPage::serve() {
    std::vector<Visitor> visitors;
    while (!visited_ && wait_for_activity(listener_, visitors)) {
        if (UniqueFd socket{accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
            visitors.push_back({std::move(socket)});
        }
        for (Visitor& visitor : visitors) {
            if (visitor.serve()) {
                visited_ = true;
            }
        }
        std::erase_if(visitors, [](const Visitor& visitor) { return !visitor.socket; });
    }
}

}  // namespace sonder
